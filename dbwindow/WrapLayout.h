#pragma once

// A row of controls that continues on a new line when the width runs out,
// so a narrow window shows every control whole instead of piling them onto
// each other. Each item keeps its preferred width while it fits on a line;
// each line is as tall as its tallest item; the height follows the width
// (heightForWidth).

#include <QLayout>

#include <memory>
#include <vector>

namespace torvik::dbwindow {

class WrapLayout : public QLayout {
public:
    explicit WrapLayout(QWidget *parent);
    ~WrapLayout() override;

    void addItem(QLayoutItem *item) override;
    int count() const override;
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;

    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect &rect) override;

private:
    // Places the items in rect (only measures when place is false); returns
    // the height used.
    int arrange(const QRect &rect, bool place) const;
    int gap(Qt::Orientation direction) const;

    std::vector<std::unique_ptr<QLayoutItem>> items_;
};

} // namespace torvik::dbwindow

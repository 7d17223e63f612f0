#pragma once

// The grid's column titles, with room under them for a band of widgets that
// belongs to the columns (the column filters). The band spans the header's
// width and sits below the sections; clicks on it never reach the titles.

#include <QHeaderView>
#include <QPointer>

namespace torvik::dbwindow {

class ColumnTitles : public QHeaderView {
    Q_OBJECT
public:
    explicit ColumnTitles(QWidget *parent = nullptr);

    // The header takes the band as its child; null removes the room again.
    void setBand(QWidget *band);
    QWidget *band() const { return band_; }

    QSize sizeHint() const override;

protected:
    void updateGeometries() override;
    void resizeEvent(QResizeEvent *event) override;

private:
    int bandHeight() const;
    void placeBand();

    QPointer<QWidget> band_;
};

} // namespace torvik::dbwindow

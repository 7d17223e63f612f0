#include "dbwindow/ColumnTitles.h"

#include <QResizeEvent>

namespace torvik::dbwindow {

ColumnTitles::ColumnTitles(QWidget *parent) : QHeaderView(Qt::Horizontal, parent)
{
    // What a header made by the table view itself would be.
    setSectionsClickable(true);
    setHighlightSections(true);
}

void ColumnTitles::setBand(QWidget *band)
{
    if (band_ && band_ != band)
        band_->hide();
    band_ = band;
    if (band_) {
        band_->setParent(this);
        band_->show();
    }
    updateGeometries();
    // The view lays its header out anew from the header's size hint.
    emit geometriesChanged();
}

int ColumnTitles::bandHeight() const
{
    return band_ ? band_->sizeHint().height() : 0;
}

QSize ColumnTitles::sizeHint() const
{
    QSize size = QHeaderView::sizeHint();
    size.rheight() += bandHeight();
    return size;
}

void ColumnTitles::updateGeometries()
{
    // The sections keep the viewport; the band takes the margin below it.
    setViewportMargins(0, 0, 0, bandHeight());
    QHeaderView::updateGeometries();
    placeBand();
}

void ColumnTitles::resizeEvent(QResizeEvent *event)
{
    QHeaderView::resizeEvent(event);
    placeBand();
}

void ColumnTitles::placeBand()
{
    if (!band_)
        return;
    const int height = bandHeight();
    band_->setGeometry(0, this->height() - height, width(), height);
}

} // namespace torvik::dbwindow

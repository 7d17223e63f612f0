/*
 * Binds each parameter by the bind form of its field type, reading the member that the matching
 * setter filled.
 */
#include "dataset/Params.h"

#include "dataset/ParameterBinder.h"

namespace torvik::dataset {

void TParam::BindTo(sqlite3_stmt *statement, int position) const
{
    if (null_)
        return; // unbound, so NULL
    switch (traitsOf(type_).bindAs) {
    case TBindAs::Integer:
        BindParameter(statement, position, integer_);
        break;
    case TBindAs::Real:
    // A day count binds as the real number the date setter stored.
    case TBindAs::DayCount:
        BindParameter(statement, position, real_);
        break;
    case TBindAs::Text:
    case TBindAs::BooleanText:
    case TBindAs::MemoText:
        BindParameter(statement, position, TTextValue{text_});
        break;
    case TBindAs::WideText:
        BindParameter(statement, position, wide_);
        break;
    case TBindAs::Blob:
        // setAsBlob keeps its bytes in the same text member that strings use.
        BindParameter(statement, position, TBlobValue{text_});
        break;
    // Nothing binds no value, so the parameter stays NULL, as a null one does.
    case TBindAs::Nothing:
        break;
    }
}

void TParams::BindTo(sqlite3_stmt *statement) const
{
    for (size_t k = 0; k < params_.size(); ++k)
        params_[k].BindTo(statement, int(k) + 1);
}

} // namespace torvik::dataset

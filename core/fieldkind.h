// How a box's text is read as a number (core::BoxNumber): the kinds the number boxes of every
// form and the record declarations (core/records.h) share.
#pragma once

namespace core {

enum class FieldKind {
    Text, // no number: the text as typed
    Money, // ValMoney ("£", "$" and thousands separators ignored)
    Weight, // "," removed, then the leading number
    Number, // the leading number
    Whole, // the leading number, rounded to a whole number
};

} // namespace core

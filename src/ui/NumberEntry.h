#pragma once

// Fields numbers are typed into. Japanese input methods type digits in full
// width ("１２") as often as in half width; such a field shows and keeps what
// is typed in half width ("12") from the moment it is typed, so that every
// reader of the field (saving, printing, checks) sees the number.

class QLineEdit;

namespace tesmarin {

// Full-width digits, point, signs, letters and blanks typed, pasted or set
// into the field become their ASCII forms at once; nothing else changes and
// nothing is refused while typing.
void takeHalfWidthDigits(QLineEdit* field);

} // namespace tesmarin

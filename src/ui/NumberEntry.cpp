#include "ui/NumberEntry.h"

#include "core/TextHelpers.h"

#include <QLineEdit>
#include <QValidator>

namespace tesmarin {

namespace {

// A validator that never refuses: it only rewrites full-width ASCII into
// half width, one character for one, so the cursor stays where it was.
class HalfWidthDigits : public QValidator {
public:
    using QValidator::QValidator;

    State validate(QString& input, int& /*pos*/) const override {
        input = halfWidthAscii(input);
        return Acceptable;
    }
    void fixup(QString& input) const override { input = halfWidthAscii(input); }
};

} // namespace

void takeHalfWidthDigits(QLineEdit* field) {
    field->setValidator(new HalfWidthDigits(field));
}

} // namespace tesmarin

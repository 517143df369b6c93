/*
 * AngleEdits ties three line edits (degrees, minutes, seconds) to one angle field that bind
 * registers on the page. Each user edit turns the texts into radians and stores them as the
 * field's edited value, while show writes the texts from a reported radian value and stores that
 * value as reported. The getters return the reported value while the field still shows the read,
 * and otherwise parse the texts. The other methods use the edits that bind stores, so bind comes
 * first.
 */
#include "angle_edits.h"

#include <QDoubleValidator>
#include <QIntValidator>
#include <QLineEdit>

#include <cmath>
#include <cstdlib>

#include "logic_context.h"
#include "widget.h"

namespace Varnok {

namespace {

QDoubleValidator* decimals(double low, double high, int places, QObject* parent) {
    auto* v = new QDoubleValidator(low, high, places, parent);
    v->setNotation(QDoubleValidator::StandardNotation);
    // The C locale and standard notation accept only '.' as the separator and refuse exponents.
    v->setLocale(QLocale::c());
    return v;
}

// A whole number, or with decimals a number, as the edit's text gives it; "-" or "" is none.
bool isNumber(const QLineEdit* edit, bool decimals) {
    bool ok = false;
    const QString text = edit->text().trimmed();
    if (decimals) {
        (void)text.toDouble(&ok);
    } else {
        (void)text.toInt(&ok);
    }
    return ok;
}

}  // namespace

void AngleEdits::bind(Widget* page, QLineEdit* d, QLineEdit* m, QLineEdit* s) {
    degrees = d;
    minutes = m;
    seconds = s;
    page->addField(&field_);
    for (QLineEdit* e : {d, m, s}) {
        // The sign is taken from the degrees text rather than from its value, so "-0", "30", "0"
        // still gives minus half a degree.
        QObject::connect(e, &QLineEdit::textEdited, e, [this] {
            field_.setEdited(LogicContext::dmsToRadian(std::abs(degrees->text().toInt()),
                                                       minutes->text().toInt(),
                                                       seconds->text().toDouble(), negative()));
        });
    }
}

void AngleEdits::setValidators(int limit, int places, QObject* parent) const {
    degrees->setValidator(new QIntValidator(-limit, limit, parent));
    minutes->setValidator(new QIntValidator(0, 59, parent));
    // Seconds at or above 60 pass the editor and are refused as out of range.
    seconds->setValidator(decimals(0, 60, places, parent));
}

void AngleEdits::show(double radiansValue, int places) {
    int d = 0;
    int m = 0;
    double s = 0;
    bool neg = false;
    LogicContext::radianToDms(radiansValue, d, m, s, neg);
    // The sign comes from neg and not from d, so an angle under one degree, such as -0°30', keeps
    // its minus.
    setTexts(neg ? QStringLiteral("-%1").arg(std::abs(d)) : QString::number(d), QString::number(m),
             QString::number(s, 'f', places));
    // Stored after setTexts, because setTexts resets the field first.
    field_.setReported(radiansValue);
}

std::optional<double> AngleEdits::asReported() const {
    const std::optional<double> v = field_.asRead();
    // An untouched read goes back exactly, not through seconds rounded to places; a non-finite
    // value falls back to the texts.
    if (!field_.showsRead() || !v || !std::isfinite(*v)) {
        return std::nullopt;
    }
    return v;
}

void AngleEdits::setTexts(const QString& d, const QString& m, const QString& s) {
    field_.resetUnread(false);
    degrees->setText(d);
    minutes->setText(m);
    seconds->setText(s);
}

void AngleEdits::clear() {
    setTexts(QString(), QString(), QString());
}

void AngleEdits::setEnabled(bool on) const {
    degrees->setEnabled(on);
    minutes->setEnabled(on);
    seconds->setEnabled(on);
}

void AngleEdits::setVisible(bool on) const {
    degrees->setVisible(on);
    minutes->setVisible(on);
    seconds->setVisible(on);
}

void AngleEdits::mark(int state) const {
    for (QLineEdit* e : {degrees, minutes, seconds}) {
        // State 1 marks all three edits refused; any other state clears them.
        markWidget(e, state == 1 ? Mark::Refused : Mark::Plain);
    }
}

// A number beyond its editor's limits (which the validators let the user type on the way to
// a valid one) is there; it is out of range, not missing.
bool AngleEdits::incomplete() const {
    return !isNumber(degrees, false) || !isNumber(minutes, false) || !isNumber(seconds, true);
}

bool AngleEdits::negative() const {
    return degrees->text().trimmed().startsWith(QLatin1Char('-'));
}

bool AngleEdits::markOutOfRange(double limit) const {
    bool outside = false;
    // Minutes and seconds are marked one by one, then the whole magnitude is checked: with limit
    // 90, "90", "0", "1" gives about 90.0003 and marks all three.
    if (minutes->text().toInt() >= 60) {
        markWidget(minutes, Mark::Refused);
        outside = true;
    }
    if (seconds->text().toDouble() >= 60.0) {
        markWidget(seconds, Mark::Refused);
        outside = true;
    }
    if (magnitude() > limit) {
        mark(1);
        outside = true;
    }
    return outside;
}

double AngleEdits::magnitude() const {
    // The sign is ignored: "-12", "30", "0" gives 12.5.
    return std::abs(degrees->text().toInt()) + minutes->text().toInt() / 60.0 +
           seconds->text().toDouble() / 3600.0;
}

double AngleEdits::radians() const {
    if (const std::optional<double> v = asReported()) {
        return *v;
    }
    return LogicContext::dmsToRadian(std::abs(degrees->text().toInt()), minutes->text().toInt(),
                                     seconds->text().toDouble(), negative());
}

double AngleEdits::degreesValue() const {
    if (const std::optional<double> v = asReported()) {
        return *v * 180.0 / M_PI;
    }
    return LogicContext::dmsToDegrees(std::abs(degrees->text().toInt()), minutes->text().toInt(),
                                      seconds->text().toDouble(), negative());
}

}  // namespace Varnok

#pragma once

#include <QString>

#include "field.h"

class QLineEdit;
class QObject;

namespace Varnok {

class Widget;

// An angle edited as degrees, minutes and seconds in three line edits. The sign lives on the
// degree text, so an angle under 1 degree shows as "-0" and keeps its hemisphere. The angle is
// one field of its page: a reported angle goes back exactly, not as the rounded seconds, until
// the user types in one of the three.
class AngleEdits {
public:
    AngleEdits() = default;
    AngleEdits(const AngleEdits&) = delete;
    AngleEdits& operator=(const AngleEdits&) = delete;

    QLineEdit* degrees = nullptr;
    QLineEdit* minutes = nullptr;
    QLineEdit* seconds = nullptr;

    // Ties the angle to its editors once and lists it with the page's fields.
    void bind(Widget* page, QLineEdit* d, QLineEdit* m, QLineEdit* s);
    // Nothing reported since the texts were last set, and nothing typed.
    bool unread() const { return field_.unread(); }

    // limit: 90 for a latitude, 180 for a longitude; seconds below 60 with that many decimals.
    void setValidators(int limit, int decimals, QObject* parent) const;
    // Shows a reported angle.
    void show(double radians, int decimals);
    // Texts the program sets are neither read nor the user's.
    void setTexts(const QString& d, const QString& m, const QString& s);
    void clear();
    void setEnabled(bool on) const;
    void setVisible(bool on) const;
    void mark(int state) const;
    // Any of the three empty or not a number.
    bool incomplete() const;
    bool negative() const;
    // Minutes or seconds of 60 or more, or a magnitude beyond limit: marks the edits concerned.
    bool markOutOfRange(double limit) const;
    // |degrees| + minutes / 60 + seconds / 3600.
    double magnitude() const;
    double radians() const;
    double degreesValue() const;

private:
    // The reported angle while the user has not typed over it.
    std::optional<double> asReported() const;

    // In radians; the page's own checks refuse, so it never does.
    Field<double> field_{FieldMeta().notRequired()};
};

}  // namespace Varnok

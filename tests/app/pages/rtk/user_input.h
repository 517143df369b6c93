#pragma once

#include <QComboBox>
#include <QLineEdit>
#include <QValidator>

namespace varnok_test {

// What a user's typing does: the text changes and the editor says it was edited.
inline void userType(QLineEdit* edit, const QString& text) {
    edit->setText(text);
    emit edit->textEdited(text);
}

// What a user's pick does: the item with that data is selected and the box says it was chosen.
// False when no item carries the data.
inline bool userChoose(QComboBox* box, int data) {
    const int index = box->findData(data);
    if (index < 0) {
        return false;
    }
    box->setCurrentIndex(index);
    emit box->activated(index);
    return true;
}

// Angle texts beyond their edit's limits that the edit still lets the user type, on the way
// to a valid one: each is out of range, not missing.
struct AngleText {
    const char* field;
    const char* text;
};
inline const AngleText kOutOfRangeAngles[] = {
    {"leBD", "91"},  {"leBD", "99"},  {"leBF", "60"}, {"leBM", "60.5"},    {"leBM", "99.9999"},
    {"leLD", "181"}, {"leLD", "999"}, {"leLF", "99"}, {"leLM", "60.0001"},
};

// The page's refusal of an angle text beyond its limit: its own line, then the angle named.
inline QString outOfRangeAngleMessage(const char* field) {
    return QString(field).startsWith(QLatin1String("leB"))
               ? QStringLiteral(
                     "Parameters out of range.\nB is out of range: at most 90 degrees, "
                     "minutes and seconds below 60.")
               : QStringLiteral(
                     "Parameters out of range.\nL is out of range: at most 180 "
                     "degrees, minutes and seconds below 60.");
}

// Whether the edit lets the user type text, though it does not take it as it stands.
inline bool typeableButNotAccepted(const QLineEdit* edit, QString text) {
    int pos = 0;
    return edit->validator() != nullptr &&
           edit->validator()->validate(text, pos) == QValidator::Intermediate;
}

inline bool userChooseText(QComboBox* box, const QString& text) {
    const int index = box->findText(text);
    if (index < 0) {
        return false;
    }
    box->setCurrentIndex(index);
    emit box->activated(index);
    return true;
}

}  // namespace varnok_test

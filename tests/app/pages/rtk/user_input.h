#pragma once

#include <QComboBox>
#include <QLineEdit>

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

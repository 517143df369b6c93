#pragma once

#include <QMessageBox>
#include <QString>

#include <cstdint>

class QDialog;
class QWidget;

namespace Varnok {

// Every message box and every modal dialog of the program runs through here, so tests can
// record what was asked and script the answer.
class Prompts {
public:
    enum Kind { Warning, Information, Critical, Question };

    virtual ~Prompts() = default;

    // Shows a message box; returns the button pressed.
    virtual QMessageBox::StandardButton message(QWidget* parent, Kind kind, const QString& title,
                                                const QString& text,
                                                QMessageBox::StandardButtons buttons);
    // Runs the dialog modally; returns its result code.
    virtual int exec(QDialog* dialog);

    static Prompts* instance();
    // How many times the prompts were asked for (each message and dialog asks once), so a
    // late message can see that something was said in the meantime.
    static std::uint64_t asked();
    // Replaces the prompts (null puts the real ones back); the caller keeps ownership.
    static void setInstance(Prompts* prompts);
};

// Keeps a dialog inside the window of anchor (the program's frame) whenever it is shown or
// resized: without a window manager nothing else places it, and a message box sizes itself by
// the screen, not by the frame. A dialog wider than the frame is narrowed to it. With no anchor
// the active window is taken; with neither the dialog is left where it is.
void keepInsideFrame(QDialog* dialog, QWidget* anchor);

// One warning with an OK button.
void showWarning(QWidget* parent, const QString& title, const QString& text);
int execDialog(QDialog* dialog);

}  // namespace Varnok

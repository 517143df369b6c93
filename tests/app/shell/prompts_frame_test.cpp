// The prompts keep their dialogs inside the program's frame when nothing else places them (no
// window manager): offscreen, the frame at the screen's corner. A message box sized by a wide
// screen is seen by the screenshot check (message-box-in-frame).
#include <QDialog>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

#include "login_dialog.h"
#include "prompts.h"
#include "shell_test_pages.h"

namespace varnok_test {
namespace {

class PromptsFrame : public ShellTest {
protected:
    QRect frameRect() const { return frame->frameGeometry(); }
    // Where the dialog lies once shown, kept to the frame as the prompts keep it.
    QRect showAndPlace(QDialog* dialog) {
        Varnok::keepInsideFrame(dialog, frame);
        dialog->show();
        ShellHarness::deliver();
        const QRect placed = dialog->frameGeometry();
        dialog->hide();
        return placed;
    }
};

TEST_F(PromptsFrame, ADialogThePlatformCentresOnTheScreenLiesInsideTheFrame) {
    ASSERT_LT(frameRect().width(), frame->screen()->geometry().width())
        << "the screen must be wider than the frame for the case to mean anything";
    // A login dialog with no parent: the platform would centre it on the screen.
    Varnok::LoginDialog login(nullptr);
    const QRect placed = showAndPlace(&login);
    EXPECT_TRUE(frameRect().contains(placed))
        << placed.x() << "," << placed.y() << " " << placed.width() << "x" << placed.height();
}

TEST_F(PromptsFrame, ADialogWiderThanTheFrameIsNarrowedToIt) {
    struct Case {
        const char* what;
        bool fixed;  // a message box fixes its size by the screen's
    };
    const Case cases[] = {{"resizable", false}, {"fixed size", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QDialog dialog(frame);
        auto* layout = new QVBoxLayout(&dialog);
        auto* label = new QLabel(
            QStringLiteral("Protocol was not read from the receiver: choose one to write it. "
                           "Spacing was not read from the receiver either."),
            &dialog);
        layout->addWidget(label);
        const int wide = frameRect().width() + 60;
        if (c.fixed) {
            dialog.setFixedSize(wide, 60);
        } else {
            dialog.resize(wide, 60);
        }
        const QRect placed = showAndPlace(&dialog);
        EXPECT_TRUE(frameRect().contains(placed))
            << placed.x() << "," << placed.y() << " " << placed.width() << "x" << placed.height();
        // The text wraps into the narrower box instead of running past it.
        EXPECT_TRUE(label->wordWrap());
        EXPECT_LE(label->geometry().right(), dialog.width());
        EXPECT_GE(label->height(), label->heightForWidth(label->width()));
    }
}

}  // namespace
}  // namespace varnok_test

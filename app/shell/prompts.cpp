#include "prompts.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QLabel>
#include <QLayout>
#include <QPointer>

namespace Varnok {

namespace {
Prompts g_realPrompts;
Prompts* g_prompts = nullptr;
std::uint64_t g_asked = 0;

// Moves (and if need be narrows) the dialog it watches into the frame's rectangle.
class FrameKeeper : public QObject {
public:
    FrameKeeper(QDialog* dialog, QWidget* frame) : QObject(dialog), dialog_(dialog), frame_(frame) {
        dialog->installEventFilter(this);
    }

    void fit() {
        if (fitting_ || !frame_ || !frame_->isVisible()) {
            return;
        }
        fitting_ = true;
        const QRect area = frame_->frameGeometry();
        // The window decorations, if a window manager adds any, are part of what must fit.
        const QSize decorations = dialog_->frameGeometry().size() - dialog_->size();
        const int room = area.width() - decorations.width();
        if (dialog_->width() > room && room > 0) {
            narrow(room);
        }
        const QRect now = dialog_->frameGeometry();
        const auto within = [](int at, int length, int low, int span) {
            return length >= span ? low : qBound(low, at, low + span - length);
        };
        const QPoint at(within(now.x(), now.width(), area.x(), area.width()),
                        within(now.y(), now.height(), area.y(), area.height()));
        if (at != now.topLeft()) {
            // Not an explicit position: the dialog still centres itself over its parent when
            // it is shown, and is kept inside again after.
            const bool moved = dialog_->testAttribute(Qt::WA_Moved);
            dialog_->move(at);
            dialog_->setAttribute(Qt::WA_Moved, moved);
        }
        fitting_ = false;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The program's own showing, sizing and placing; a user who drags or resizes the
        // dialog under a window manager keeps it so.
        const QEvent::Type type = event->type();
        if (watched == dialog_ && !event->spontaneous() &&
            (type == QEvent::Show || type == QEvent::Resize || type == QEvent::Move)) {
            fit();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    // Wraps the texts (a message box lays a short one out unwrapped, as wide as the screen
    // allows) and takes the height they need at that width.
    void narrow(int room) {
        for (QLabel* label : dialog_->findChildren<QLabel*>()) {
            label->setWordWrap(true);
        }
        int height = dialog_->height();
        if (QLayout* layout = dialog_->layout()) {
            layout->invalidate();
            height = layout->hasHeightForWidth() ? layout->totalHeightForWidth(room)
                                                 : layout->totalMinimumSize().height();
        }
        if (dialog_->minimumWidth() == dialog_->maximumWidth()) {
            dialog_->setFixedSize(room, height);
            return;
        }
        dialog_->setMinimumWidth(qMin(dialog_->minimumWidth(), room));
        dialog_->resize(room, qMax(height, dialog_->minimumHeight()));
    }

private:
    QDialog* dialog_;
    QPointer<QWidget> frame_;
    bool fitting_ = false;
};

QMessageBox::Icon iconOf(Prompts::Kind kind) {
    switch (kind) {
        case Prompts::Warning:
            return QMessageBox::Warning;
        case Prompts::Information:
            return QMessageBox::Information;
        case Prompts::Critical:
            return QMessageBox::Critical;
        case Prompts::Question:
            return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}
}  // namespace

QMessageBox::StandardButton Prompts::message(QWidget* parent, Kind kind, const QString& title,
                                             const QString& text,
                                             QMessageBox::StandardButtons buttons) {
    QMessageBox box(iconOf(kind), title, text, buttons, parent);
    keepInsideFrame(&box, parent);
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

int Prompts::exec(QDialog* dialog) {
    if (!dialog) {
        return QDialog::Rejected;
    }
    keepInsideFrame(dialog, dialog->parentWidget());
    return dialog->exec();
}

Prompts* Prompts::instance() {
    ++g_asked;
    return g_prompts ? g_prompts : &g_realPrompts;
}

std::uint64_t Prompts::asked() {
    return g_asked;
}

void Prompts::setInstance(Prompts* prompts) {
    g_prompts = prompts;
}

void keepInsideFrame(QDialog* dialog, QWidget* anchor) {
    if (!dialog) {
        return;
    }
    QWidget* frame = anchor ? anchor->window() : QApplication::activeWindow();
    // One keeper a dialog, however often it is run.
    const char* kept = "varnokKeptInFrame";
    if (!frame || frame == dialog || dialog->property(kept).toBool()) {
        return;
    }
    dialog->setProperty(kept, true);
    auto* keeper = new FrameKeeper(dialog, frame);
    if (dialog->isVisible()) {
        keeper->fit();
    }
}

void showWarning(QWidget* parent, const QString& title, const QString& text) {
    Prompts::instance()->message(parent, Prompts::Warning, title, text, QMessageBox::Ok);
}

int execDialog(QDialog* dialog) {
    return Prompts::instance()->exec(dialog);
}

}  // namespace Varnok

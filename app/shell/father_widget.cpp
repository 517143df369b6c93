/*
 * Builds the single frame window (a title label, a page area and a row of soft-key buttons) and
 * moves between pages kept in a name registry. onCommand leaves the top page and shows the named
 * one, pushing it on stack_; closeEvent pops it again, and the menu stays at the bottom of stack_.
 * Device pages are created when the working status turns to 4 and retired when a later set
 * replaces them. leavePage runs before showPage because it frees the soft keys and records the
 * page whose values the next page receives.
 */
#include "father_widget.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QInputMethod>
#include <QLabel>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

#include "application.h"
#include "device_manager.h"
#include "device_observer.h"
#include "menu_manager.h"
#include "page_registry.h"
#include "prompts.h"
#include "sip_helper.h"
#include "varnok_version.h"

namespace Varnok {

namespace {
// Set on a device page retired while still on the stack; the page is deleted once it is popped.
const char kRetired[] = "varnokRetired";

QFrame* makeLine(QWidget* parent, const QString& name) {
    auto* line = new QFrame(parent);
    line->setObjectName(name);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}
}  // namespace

FatherWidget::FatherWidget(QWidget* parent) : Widget(parent) {
    setObjectName(QStringLiteral("FatherWidget"));
    setWindowTitle(tr("Varnok"));
    // The title bar loses its close, minimize and maximize buttons; leaving goes through Back,
    // which calls close().
    setWindowFlags(windowFlags() & ~(Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint |
                                     Qt::WindowMaximizeButtonHint));

    auto* vertical = new QVBoxLayout(this);
    vertical->setObjectName(QStringLiteral("verticalLayout"));
    vertical->setSpacing(0);
    vertical->setContentsMargins(0, 0, 0, 0);
    area_ = new QWidget(this);
    area_->setObjectName(QStringLiteral("widget"));
    clientLayout_ = new QVBoxLayout(area_);
    clientLayout_->setObjectName(QStringLiteral("clientLayout"));
    clientLayout_->setSpacing(0);
    clientLayout_->setContentsMargins(0, 0, 0, 0);
    title_ = new QLabel(QStringLiteral("TextLabel"), area_);
    title_->setObjectName(QStringLiteral("WindowTitle"));
    title_->setAutoFillBackground(true);
    title_->setFrameShape(QFrame::Panel);
    title_->setFrameShadow(QFrame::Raised);
    title_->setLineWidth(1);
    title_->setAlignment(Qt::AlignCenter);
    clientLayout_->addWidget(title_, 1);
    clientLayout_->addWidget(makeLine(area_, QStringLiteral("line")));
    vertical->addWidget(area_);
    vertical->addWidget(makeLine(this, QStringLiteral("line_2")));
    toolLayout_ = new QHBoxLayout();
    toolLayout_->setObjectName(QStringLiteral("toolLayout"));
    toolLayout_->setSpacing(0);
    toolLayout_->setContentsMargins(0, 0, 0, 0);
    toolLayout_->setSizeConstraint(QLayout::SetMaximumSize);
    toolLayout_->setAlignment(Qt::AlignLeft);
    vertical->addLayout(toolLayout_);

    createPages();
    createSoftKeys();
    createMenu();
    // Hides every registered page; createMenu has just put the menu on the stack and shown it, and
    // the menu is not inserted into registry_ here.
    for (Widget* p : std::as_const(registry_)) {
        p->hide();
    }
    // Queued, so status and link-loss signals are handled from this object's event loop after the
    // current event finishes.
    connect(DeviceObserver::instance(), &DeviceObserver::workingStatus, this,
            &FatherWidget::onWorkingStatus, Qt::QueuedConnection);
    connect(DeviceObserver::instance(), &DeviceObserver::linkLost, this, &FatherWidget::onLinkLost,
            Qt::QueuedConnection);
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        // A change of either the work area or the on-screen keyboard rectangle re-places the page
        // area.
        connect(screen, &QScreen::availableGeometryChanged, this, [this] { desktopResized(0); });
    }
    if (QInputMethod* im = QGuiApplication::inputMethod()) {
        connect(im, &QInputMethod::keyboardRectangleChanged, this, [this] { desktopResized(0); });
    }
}

FatherWidget::~FatherWidget() {
    // Pages are children; the stack and registry only point at them.
    stack_.clear();
    registry_.clear();
}

QString FatherWidget::versionTitle() {
    return QStringLiteral("Varnok-v%1.%2.%3.%4")
        .arg(VARNOK_VERSION_MAJOR)
        .arg(VARNOK_VERSION_MINOR)
        .arg(VARNOK_VERSION_PATCH)
        .arg(VARNOK_VERSION_TWEAK);
}

void FatherWidget::connectCommand(const PageRow& row, Widget* page) {
    if (!row.command) {
        return;
    }
    // The row's join names the page class's own signal; a page of another class is told.
    const QMetaObject::Connection joined =
        row.command(page, this, [this](const QString& name) { onCommand(name); });
    // An invalid connection leaves the page unable to send commands; only a warning is logged.
    if (!joined) {
        qWarning("%s is not the page that commands under %s", page->metaObject()->className(),
                 row.name);
    }
}

void FatherWidget::createPages() {
    for (const PageRow* row : PageRegistry::startRows()) {
        // Each start page is parented to the frame and registered under its row's name; a later
        // row of the same name replaces the earlier entry in registry_ without deleting that page.
        Widget* page = row->make(this);
        registry_.insert(QString::fromLatin1(row->name), page);
        connectCommand(*row, page);
    }
}

void FatherWidget::registerPage(const QString& name, Widget* page) {
    // The page becomes a child of the frame and stays hidden until onCommand names it.
    page->setParent(this);
    page->hide();
    registry_.insert(name, page);
}

void FatherWidget::createSoftKeys() {
    // All six buttons are made once and hidden; setSoftKeys fills the first ones with actions and
    // clearSoftKeys empties them again.
    for (int i = 0; i < kSoftKeys; ++i) {
        auto* button = new QToolButton(this);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        button->hide();
        toolLayout_->addWidget(button);
        buttons_.append(button);
    }
    back_ = new QAction(tr("Back"), this);
    // Back closes the frame itself; closeEvent turns that into popping the top page or exiting.
    connect(back_, &QAction::triggered, this, &QWidget::close);
    sip_ = new QAction(tr("SIP"), this);
    sip_->setData(QStringLiteral("SIP"));
    connect(sip_, &QAction::triggered, this, &FatherWidget::onSip);
}

void FatherWidget::createMenu() {
    menu_ = new MenuManager(this);
    connect(menu_, &MenuManager::command, this, &FatherWidget::onCommand);
    stack_.append(menu_);
    showPage(menu_);
}

void FatherWidget::showPage(Widget* page) {
    // The page left last hands its values() to the page about to show, with itself as source; on
    // the first show leftLast_ is null and nothing is passed.
    if (leftLast_) {
        page->setParams(leftLast_->values(), leftLast_);
    }
    setSoftKeys(page);
    // Stretch 8 against the title's 1 gives the page most of the height.
    clientLayout_->addWidget(page, 8);
    const QString title = page->windowTitle();
    title_->setText(title.isEmpty() ? versionTitle() : title);
    page->activate();
    page->show();
}

// Undoes, in order, what showPage and setSoftKeys did for the top page: frees the keys, cuts the
// Back and SIP enable links, lets the page deactivate and leave, then hides it. stack_ itself is
// not changed; callers pop or push afterwards.
void FatherWidget::leavePage() {
    if (stack_.isEmpty()) {
        return;
    }
    clearSoftKeys();
    Widget* page = stack_.last();
    disconnect(page, &Widget::editorEnabled, back_, &QAction::setEnabled);
    disconnect(page, &Widget::editorEnabled, sip_, &QAction::setEnabled);
    page->deactivate();
    page->leave();
    leftLast_ = page;
    page->hide();
    clientLayout_->removeWidget(page);
}

void FatherWidget::setSoftKeys(Widget* page) {
    QList<QAction*> list = page->actions();
    // stack_ is read before onCommand pushes the page, so this holds both for the menu and for the
    // first page opened from it.
    if (stack_.size() < 2) {
        SipHelper::instance()->setVisible(false);
    }
    if (page->hasSipAction()) {
        list.append(sip_);
    }
    // Both actions start enabled; a page with Back then drives them through editorEnabled until
    // leavePage disconnects them.
    back_->setEnabled(true);
    sip_->setEnabled(true);
    if (page->hasBackAction()) {
        // Back goes first, so it lands on the leftmost button.
        list.prepend(back_);
        // Direct: pages emit on the GUI thread, so no late value arrives after leavePage.
        connect(page, &Widget::editorEnabled, back_, &QAction::setEnabled, Qt::UniqueConnection);
        connect(page, &Widget::editorEnabled, sip_, &QAction::setEnabled, Qt::UniqueConnection);
    }
    // Each shown button is fixed at 8% of the frame's height, e.g. 48 px for a 600 px frame.
    const int height = static_cast<int>(this->height() * 0.08);
    // Actions beyond kSoftKeys are not shown.
    for (int i = 0; i < list.size() && i < kSoftKeys; ++i) {
        QToolButton* button = buttons_[i];
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        button->setMinimumHeight(height);
        button->setMaximumHeight(height);
        button->setDefaultAction(list[i]);
        button->show();
    }
    // With one to five actions a stretching label goes in at layout index 1, after the first
    // button, pushing the others right; six actions fill the row and get none.
    if (!list.isEmpty() && list.size() <= 5) {
        filler_ = new QLabel(this);
        filler_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        toolLayout_->insertWidget(1, filler_);
        filler_->show();
    }
}

void FatherWidget::clearSoftKeys() {
    SipHelper::instance()->setVisible(false);
    if (filler_) {
        toolLayout_->removeWidget(filler_);
        // setSoftKeys makes a new filler each time, so it is deleted here rather than hidden.
        delete filler_;
        filler_ = nullptr;
    }
    for (QToolButton* button : std::as_const(buttons_)) {
        if (QAction* a = button->defaultAction()) {
            button->removeAction(a);
        }
        button->setDefaultAction(nullptr);
        button->hide();
    }
}

// Walks the layout in order and skips hidden widgets, so the list reads as the row looks: Back,
// the filler, then two page actions give "Back", "|" and the two texts.
QStringList FatherWidget::softKeys() const {
    QStringList keys;
    for (int i = 0; i < toolLayout_->count(); ++i) {
        QWidget* w = toolLayout_->itemAt(i)->widget();
        if (!w || w->isHidden()) {
            continue;
        }
        if (w == filler_) {
            keys << QStringLiteral("|");
        } else if (auto* b = qobject_cast<QToolButton*>(w)) {
            keys << (b->defaultAction() ? b->defaultAction()->text() : QString());
        }
    }
    return keys;
}

QString FatherWidget::titleText() const {
    return title_->text();
}

void FatherWidget::onCommand(const QString& name) {
    if (name == QLatin1String("Exit")) {
        Application::exitApplication(this);
        return;
    }
    // A name that is neither Exit nor registered does nothing; the current page stays.
    Widget* page = registry_.value(name);
    if (!page) {
        return;
    }
    leavePage();
    // The page is shown before it is pushed, so setSoftKeys still sees the old stack depth.
    showPage(page);
    stack_.append(page);
}

void FatherWidget::closeEvent(QCloseEvent* event) {
    // At the menu the application is asked to exit; the event is accepted only if stack_ is empty,
    // so with the menu present the window stays up and exitApplication decides.
    if (stack_.size() <= 1) {
        Application::exitApplication(this);
        if (stack_.isEmpty()) {
            event->accept();
        } else {
            event->ignore();
        }
        return;
    }
    // Above the menu the frame itself never closes: the top page may refuse close(), otherwise it
    // is popped, the page below is shown again, and a retired device page is then deleted.
    event->ignore();
    Widget* top = stack_.last();
    if (!top->close()) {
        return;
    }
    leavePage();
    stack_.removeLast();
    showPage(stack_.last());
    if (top->property(kRetired).toBool()) {
        top->deleteLater();
    }
}

void FatherWidget::onWorkingStatus(int status) {
    // Device pages are built only on the change into status 4: a run 2, 4, 4 builds once, while 4,
    // 3, 4 builds twice.
    const bool entering = status == 4 && lastStatus_ != 4;
    lastStatus_ = status;
    if (entering) {
        createDevicePages();
    }
}

void FatherWidget::onLinkLost() {
    unwindToMenu();
    showWarning(this, tr("Confirm"), tr("Connection to the receiver was lost."));
}

// Unlike closeEvent, pages are not asked to close: the top page is left, every page above the menu
// is dropped (retired ones deleted) and the menu shown again. With only the menu up it is just
// reactivated.
void FatherWidget::unwindToMenu() {
    if (stack_.size() <= 1) {
        if (menu_ != nullptr && currentPage() == menu_) {
            menu_->activate();  // the connected menu becomes the disconnected one
        }
        return;
    }
    leavePage();
    while (stack_.size() > 1) {
        Widget* top = stack_.takeLast();
        if (top->property(kRetired).toBool()) {
            top->deleteLater();
        }
    }
    showPage(stack_.last());
}

void FatherWidget::retireDevicePages() {
    for (const QPointer<Widget>& p : std::as_const(devicePages_)) {
        // Entries whose page is already deleted read null and are skipped.
        if (!p) {
            continue;
        }
        // Every registry name pointing at the page is erased, so no command reaches a retired
        // page.
        for (auto it = registry_.begin(); it != registry_.end();) {
            it = it.value() == p ? registry_.erase(it) : std::next(it);
        }
        if (stack_.contains(p.data())) {
            // Still on the stack: it goes when Back pops it.
            p->setProperty(kRetired, true);
        } else {
            p->deleteLater();
        }
    }
    devicePages_.clear();
}

void FatherWidget::createDevicePages() {
    // Earlier device pages go first, so the new connection's rows take their names in registry_.
    retireDevicePages();
    DeviceManager* dm = DeviceManager::instance();
    // The rows depend on the device type and radio channel version that DeviceManager reports at
    // this moment.
    for (const PageRow* row : PageRegistry::deviceRows(dm->deviceType(), dm->isRadioChannelV2())) {
        Widget* page = row->make(this);
        page->hide();
        registry_.insert(QString::fromLatin1(row->name), page);
        devicePages_.append(page);
        connectCommand(*row, page);
    }
}

// The argument is ignored; both connected lambdas pass 0.
void FatherWidget::desktopResized(int) {
    const bool shown = SipHelper::instance()->isInputPanelShown();
    placeClientArea(shown);
    SipHelper::instance()->setButtonsVisible(shown);
}

void FatherWidget::onSip() {
    // Toggles the input panel against its current state.
    SipHelper::instance()->setVisible(!SipHelper::instance()->isInputPanelShown());
}

// Example: bottom 600 gives target 400; a focused editor ending at 520 gives 400 - 520 = -120,
// lifting the area 120 px, while one ending at 380 gives 0. Without a shown panel or a focus
// widget the result is 0.
int FatherWidget::clientOffset(bool panelShown, bool hasFocus, int bottom, int focusBottom) {
    if (!panelShown || !hasFocus) {
        return 0;
    }
    const int target = 2 * bottom / 3;
    return target - focusBottom < 0 ? target - focusBottom : 0;
}

void FatherWidget::placeClientArea(bool panelShown) {
    QWidget* focus = area_->focusWidget();
    int bottom = 0;
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        bottom = screen->availableGeometry().bottom();
    }
    // With the panel shown its top replaces the screen's bottom as the limit; an empty keyboard
    // rectangle keeps the screen's.
    if (QInputMethod* im = QGuiApplication::inputMethod(); im && panelShown) {
        const QRectF keys = im->keyboardRectangle();
        if (!keys.isEmpty()) {
            bottom = static_cast<int>(keys.top());
        }
    }
    int focusBottom = 0;
    if (focus) {
        // The editor's last pixel row in global coordinates, the same space as bottom.
        focusBottom = focus->mapToGlobal(QPoint(0, focus->height() - 1)).y();
    }
    const int offset = clientOffset(panelShown, focus != nullptr, bottom, focusBottom);
    // A negative offset moves the area up; 0 puts it back in place.
    area_->move(0, offset);
}

}  // namespace Varnok

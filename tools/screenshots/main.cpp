// varnok_screenshots <dir>: renders the shell's pages at 480 x 640 into <dir>, with what each
// picture holds (subjects.json).
// varnok_screenshots --check <dir>: every PNG there is a scene of the table below, has the
// frame's size, is not flat, and shows its caption's subject: the named widget whole inside the
// frame, marked red where the caption says marked (in the picture too), the named dialog the
// one rendered, saying what the caption says, and lying inside the frame.
#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QMessageBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QTemporaryFile>
#include <QTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>

#include <cstdio>
#include <functional>
#include <optional>
#include <cstring>
#include <vector>

#include "bt_bindings_config.h"
#include "channel0_enable_editor.h"
#include "com_port_map.h"
#include "close_app_dialog.h"
#include "datachain.h"
#include "datachain_radio.h"
#include "datalink_test_support.h"
#include "device_test_support.h"
#include "BVComm/Bluetooth.h"
#include "FakeBluetoothBackend.h"
#include "connect.h"
#include "connect_fixtures.h"
#include "logic_context.h"
#include "datalink_widget.h"
#include "device_test_support.h"
#include "login_dialog.h"
#include "menu_manager.h"
#include "new_datalink_support.h"
#include "password_store.h"
#include "prompts.h"
#include "radio_channel_widget_v2.h"
#include "radio_widget.h"
#include "radio_config.h"
#include "register_pages.h"
#include "select_get_source_method.h"
#include "shell_harness.h"
// Network, wireless and server pages.
#include <QComboBox>
#include <QTabWidget>
#include <QTableWidget>
#include <cstring>
#include "net_server_config.h"
#include "server_pages.h"
#include "server_widget.h"
#include "ui_server_config.h"
#include "ui_server_widget.h"
#include "ui_source_add.h"
#include "wireless_config_widget.h"
#include "apn_config_widget.h"
#include "wifi_config_widget.h"
#include "wireless_rules.h"
#include "timer_scale.h"
#include "ui_channel0_enable_editor.h"
#include "ui_connect.h"
#include "wireless_widget.h"

namespace {

// Every picture has this size. The frames are resized to it, the kept strips are composed on it,
// check reports any PNG of another size, and the subject checks use it as the frame that every
// widget and dialog must lie inside.
constexpr int kWidth = 480;
constexpr int kHeight = 640;

using varnok_test::ShellHarness;

// ---- The scenes, each with its caption and the subject the caption names.
struct Scene {
    // Also the key of the scene's record in subjects.json and the name check finds the file by.
    // sceneNamed returns the first match, so each name appears once in kScenes.
    const char* name;     // the PNG's name
    // Quoted after each fault check reports for this picture, so the log says what the picture was
    // meant to show.
    const char* caption;  // what the picture shows
    // The widget the caption names (object name): whole on screen, and marked red if `marked`.
    const char* widget = nullptr;
    // Checked two ways: the widget's palette must be red, and the picture must hold at least
    // kMarkPixels red pixels inside the widget's rectangle.
    bool marked = false;
    // The dialog the caption names (object name or class), rendered over the frame and lying
    // inside it, and a text it shows (title, labels or message).
    const char* dialog = nullptr;
    // Matched as a substring of the dialog's title, message and label texts joined by newlines.
    // Null means only the dialog's name or class is checked.
    const char* says = nullptr;
    // The widget is off, and its mark reads as one the user cannot fix now (hatched).
    bool off = false;
    // The widget holds a value that goes back as read: the shell's calm mark, not the red.
    bool kept = false;
};

// Positional fields follow the struct's order (name, caption, widget, marked, dialog, says, off,
// kept), so a scene that needs `kept` spells out every field before it. A scene with neither
// widget nor dialog is checked only for its size, for not being one flat colour, and for having a
// record. Render must save every name listed here and no other, or check reports "not rendered" or
// "no scene names it".
const Scene kScenes[] = {
    {"menu-disconnected", "The menu before any receiver is connected"},
    {"menu-type1", "The menu of a new-protocol receiver"},
    {"menu-type2", "The menu of an old-protocol receiver"},
    {"exit-dialog", "Leaving the program: exit or keep running", "rbExit", false, "CloseAppDialog"},
    {"login-mode0", "The login dialog before the user has logged in", "lePsw", false,
     "LoginDialogClass", "UnLoged"},
    {"login-mode2", "The login dialog changing the password", "leNewPsw", false, "LoginDialogClass",
     "Modify Password"},
    {"login-in-frame",
     "The radio channel page's login dialog as the program places it: inside the frame", "lePsw",
     false, "LoginDialogClass", "Logged"},
    {"data-monitor", "The data monitor"},
    {"datalink-radio", "The radio panel of an old-protocol receiver",
     "doubleSpinBox_currentFrq_RX"},
    {"refusal-spin-box", "A frequency beyond the radio's band is refused, the spin box marked",
     "doubleSpinBox_currentFrq_RX", true, "QMessageBox", "Radio frq is out of"},
    {"datalink-radio-unknown-type",
     "The old radio panel of a radio that never said its type: the channels as the receiver's "
     "counts, none to pick, and the line that says why and what to do",
     "lblFreqTips"},
    {"datalink-radio-part-answered",
     "The old radio panel after its time ran out with the air baud unanswered: what came is "
     "shown, the channel list included, and one line names the baud with its usual rate",
     "notReadLine"},
    {"callsign", "The call sign editor"},
    {"datalink-gprs", "The GPRS panel of an old-protocol receiver"},
    {"wireless-config-old", "The wireless page of an old-protocol receiver"},
    {"server-list", "The stored servers", "tableWidget_serverConfig"},
    {"server-add-ntrip", "A new NTRIP caster being entered", "lineEdit_address"},
    {"server-source-add", "A source added to a caster", nullptr, false, "Source_Add"},
    {"server-detail", "A stored server's details"},
    {"wireless-wifi-unknown", "Wi-Fi: nothing answered, the power unknown and marked", "cbPowerOn",
     true},
    {"wireless-wifi-unknown-off",
     "Wi-Fi power unknown: the SSID marked but off, hatched, with the line saying why", "leSSID",
     true, nullptr, nullptr, true},
    {"wireless-wifi", "Wi-Fi as the receiver reported it"},
    {"wireless-wifi-power-unreported",
     "Wi-Fi answered but its power not reported: the editors off, the line saying why and what "
     "to do",
     "lblWhy"},
    {"wireless-modem-unknown",
     "The modem's power not known: the box partly checked, the line saying why and what helps",
     "lblStatus"},
    {"wireless-modem-csd", "The modem tab on a CSD link"},
    {"wireless-modem-mode-unknown",
     "The modem's communication mode not known: neither mode's rows, the line saying why and "
     "what helps",
     "lblCommModeNote"},
    {"wireless-modem-gprs", "The modem tab on packet data, dialled"},
    {"refusal-apn", "Fields cleared by the user and no band chosen are refused, each named",
     "leAPN", true, "QMessageBox"},
    {"radio-channel-file", "The radio channel file's bands (old protocol)"},
    {"radio-channel-k45", "A new-protocol receiver's band tables"},
    {"radio-channel-k45-no-tables",
     "The receiver sent no channel tables: the program's defaults, titled as such, and the line "
     "saying so",
     "lblNote"},
    {"radio-channel-k45-reconnected",
     "Reconnected to a receiver that sends no tables: nothing of the last receiver's, the "
     "program's defaults titled as such and the line saying so",
     "lblNote"},
    {"radio-channel-v2", "The sixteen-channel table after login, its answers in"},
    {"radio-channel-unlisted-use",
     "Channel uses no list carries, each shown by its code, marked as kept as read", "labelUseCode",
     false, nullptr, nullptr, false, true},
    {"radio-channel-half-read-uses",
     "Eight channel uses answered: the other channels' boxes shown not known, the All boxes "
     "clear, and a line naming the uses not read",
     "notReadLine"},
    {"radio-channel-unknown-step",
     "The radio's type not known: the channels as counts, Set off, a line saying why",
     "labelStepNote"},
    {"static-antenna", "Static recording with the antenna settings"},
    {"static-antenna-unlisted",
     "An antenna no list carries, shown by its code and marked as kept as read",
     "comboBox_antenna_type", false, nullptr, nullptr, false, true},
    {"satellite-channels", "The satellite channels"},
    {"nmea-output-not-reported",
     "NMEA output of old firmware that cannot report it: every sentence partly checked, a line "
     "saying what Accept writes",
     "labelListNote"},
    {"nmea-output-board2", "NMEA output of an old-protocol receiver, a rate shown by its code"},
    {"nmea-output-type1", "NMEA output of a new-protocol receiver"},
    {"nmea-output-list-unread",
     "The NMEA list not read: every sentence partly checked, a line saying why", "labelListNote"},
    {"static-recording-new", "Static recording on a new-protocol receiver"},
    {"info-old-protocol", "Receiver information, old protocol"},
    {"rtk-old-protocol", "RTK parameters, old protocol"},
    {"rtk-old-protocol-distance", "RTK parameters of older firmware, old protocol"},
    {"rtk-old-protocol-not-read",
     "RTK parameters whose record did not come: the fields not known, and a line at open saying "
     "what was not read and what to do",
     "notReadLine"},
    {"rtk-old-protocol-unlisted",
     "A port and a rate no item carries, each shown as read and marked as kept as read",
     "comboBox_sendPort", false, nullptr, nullptr, false, true},
    {"info-new-protocol", "Receiver information, new protocol"},
    {"rtk-new-protocol-manual-base", "RTK parameters of a manual base, new protocol"},
    {"base-position-distance", "The base position by distance"},
    {"base-position-fixed", "A fixed base position typed in", "leH"},
    {"base-position-list", "The stored base positions"},
    {"refusal-line-edit", "An emptied line edit is refused, the line edit marked", "leElevMask",
     true, "QMessageBox"},
    {"rtk-new-mode-unlisted",
     "A start mode no item carries, shown by its code and marked as kept as read", "cbMode", false,
     nullptr, nullptr, false, true},
    {"refusal-check-box", "An output whose format was not read is refused, its box marked",
     "cbNetwork", true, "QMessageBox"},
    {"set-refused-one", "The receiver refused one setting of a Set: it is named, and Get shown",
     nullptr, false, "QMessageBox", "elevation mask"},
    {"set-not-confirmed",
     "The receiver did not confirm a Set: the settings it left unanswered are named", nullptr,
     false, "QMessageBox", "did not confirm"},
    {"get-source-method", "How to fetch the source table", nullptr, false,
     "SelectGetSourceMethodClass"},
    {"datalink-new-radio", "The UHF radio panel of a new-protocol receiver"},
    {"datalink-new-radio-querying",
     "The UHF radio panel while its query is out: answers landing, no field red"},
    {"datalink-new-radio-outside-band",
     "A frequency outside the module's band, read from the receiver: kept as read, calm, with a "
     "tip naming the band",
     "sbFreq", false, nullptr, nullptr, false, true},
    {"refusal-named", "A partial answer: the Set names the protocol that did not come, marked",
     "cbProtocol", true, "QMessageBox", "Protocol"},
    {"message-box-in-frame",
     "A refusal's message box as the program places it: inside the frame, the field marked",
     "cbProtocol", true, "QMessageBox", "Protocol"},
    {"datalink-new-radio-code",
     "A sensitivity no item names, shown by its code and marked as kept as read", "cbSen", false,
     nullptr, nullptr, false, true},
    {"datalink-new-radio-odd-protocol",
     "A protocol and a channel spacing no list carries, each shown by its code, kept as read",
     "cbProtocol", false, nullptr, nullptr, false, true},
    {"kept-as-read-pages",
     "Kept as read looks the same on the radio, RTK and Static pages: a calm tint, not the red"},
    {"datalink-new-ntrip", "The network panel as an NTRIP client"},
    {"connect-port", "Connecting over a serial port", "comboBox_port"},
    {"connect-zor-bt", "Connecting over the receiver's Bluetooth", "listWidget"},
    {"connect-bt-pin", "The receiver asks for its PIN while it is paired", "lePin", false,
     "BluetoothPinDialog", "asks for its PIN"},
    {"connect-sys-bt", "Connecting over the system's Bluetooth", "listWidget"},
    {"connect-server", "Connecting to a station through a server", "cbServer"},
    {"refusal-editable-combo-box",
     "A station name a file cannot carry is refused, the editable box marked", "cbServer", true,
     "QMessageBox"},
    {"channel0-editor", "The channel 0 tool window", "rbDisable"},
};

// Linear search over the table. It returns null for a name no scene carries, which check reports
// as a fault and observe takes as a scene with no widget to look at.
const Scene* sceneNamed(const QString& name) {
    for (const Scene& s : kScenes) {
        if (name == QLatin1String(s.name)) {
            return &s;
        }
    }
    return nullptr;
}

// A picture, with the window it shows and the dialog drawn over it (where in the picture).
struct Shot {
    // What gets written: the frame's grab, darkened with the dialog painted over it when there is
    // one.
    QPixmap picture;
    // The window whose widgets observe searches. It is null for pictures composed here, such as
    // the kept strips, so those record no widget and no marks of the window.
    QWidget* root = nullptr;
    // A guarded pointer: a dialog destroyed before observe runs reads as null, and the record then
    // holds no dialog. This is why the scoped dialogs are saved inside their own block.
    QPointer<QDialog> dialog;
    // Where the dialog lies in the picture, not on screen. observe adds its corner to the
    // rectangles of the dialog's children, and check tests it against the frame.
    QRect dialogAt;
};

// What the subjects were when each picture was taken; written beside the pictures.
QJsonObject g_seen;

// Marked whether on or off: an editor that is off paints its mark from the disabled group.
bool marked(const QWidget* w) {
    // Only the Active group is compared, so an off editor whose Active Base is red still counts.
    // Any other colour, a near red included, is not marked.
    return w->palette().color(QPalette::Active, QPalette::Base) == QColor(Qt::red);
}

// The named widget under root as the picture shows it: its rectangle (offset into the picture)
// and how much of it the windows above it leave on screen.
QJsonObject observeWidget(QWidget* root, const QString& name, QPoint offset) {
    // A record with found true and visible false means widgets of that name exist but none shows,
    // which check reports as hidden rather than absent.
    QJsonObject o;
    QWidget* found = nullptr;
    // findChildren returns every descendant with that object name. The first one visible to root
    // is taken, so a hidden copy on another page or tab cannot stand in for the one shown.
    const QList<QWidget*> all = root->findChildren<QWidget*>(name);
    for (QWidget* w : all) {
        if (w->isVisibleTo(root)) {
            found = w;
            break;
        }
    }
    if (found == nullptr) {
        o[QStringLiteral("found")] = !all.isEmpty();
        o[QStringLiteral("visible")] = false;
        return o;
    }
    // The widget's full rectangle in root's coordinates, before any clipping.
    const QRect whole(found->mapTo(root, QPoint(0, 0)), found->size());
    QRect shown = whole;
    // Each ancestor between the widget and root clips it to its own rectangle, and root's
    // rectangle clips last. For example, a 200-row edit at y 500 in a 640-row root is cut to 140
    // rows, so whole turns false.
    for (QWidget* up = found->parentWidget(); up != nullptr && up != root;
         up = up->parentWidget()) {
        shown &= QRect(up->mapTo(root, QPoint(0, 0)), up->size());
    }
    shown &= root->rect();
    o[QStringLiteral("found")] = true;
    o[QStringLiteral("visible")] = true;
    // Any clip at all makes whole false, even a single row.
    o[QStringLiteral("whole")] = shown == whole;
    // The recorded rectangle is the unclipped one moved by offset: the dialog's corner in the
    // picture for a dialog's child, zero for the frame. check tests it against the frame and
    // counts red pixels inside it.
    const QRect r = whole.translated(offset);
    o[QStringLiteral("rect")] = QJsonArray{r.x(), r.y(), r.width(), r.height()};
    o[QStringLiteral("marked")] = marked(found);
    // The calm mark is read through markOf, apart from the red palette test, so one widget can be
    // reported kept and not marked.
    o[QStringLiteral("kept")] = Varnok::markOf(found) == Varnok::Mark::KeptAsRead;
    o[QStringLiteral("enabled")] = found->isEnabled();
    // Hatched means the Disabled group's Base brush uses the diagonal pattern, the look the `off`
    // scenes require.
    o[QStringLiteral("hatched")] =
        found->palette().brush(QPalette::Disabled, QPalette::Base).style() == Qt::BDiagPattern;
    return o;
}

QString dialogTexts(QDialog* d) {
    // The title comes first, then a message box's text, then every label's text, one per line, so
    // a scene's `says` can match any of them.
    QStringList texts{d->windowTitle()};
    if (auto* box = qobject_cast<QMessageBox*>(d)) {
        texts << box->text();
    }
    for (QLabel* l : d->findChildren<QLabel*>()) {
        texts << l->text();
    }
    return texts.join(QLatin1Char('\n'));
}

void observe(const Shot& shot, const char* name) {
    // The record holds every named, visible widget painted red, in the window and in the dialog;
    // the dialog's name, class, texts and place; and, when the scene names a widget, what
    // observeWidget finds of it.
    QJsonObject o;
    QJsonArray red;
    const auto collectMarked = [&red](QWidget* root) {
        // Only widgets with an object name are listed, since check reads the list by name; unnamed
        // widgets are skipped even when red.
        for (QWidget* w : root->findChildren<QWidget*>()) {
            if (!w->objectName().isEmpty() && w->isVisibleTo(root) && marked(w)) {
                red.append(w->objectName());
            }
        }
    };
    if (shot.root != nullptr) {
        collectMarked(shot.root);
    }
    if (shot.dialog) {
        QJsonObject d;
        d[QStringLiteral("name")] = shot.dialog->objectName();
        d[QStringLiteral("class")] = QLatin1String(shot.dialog->metaObject()->className());
        d[QStringLiteral("texts")] = dialogTexts(shot.dialog);
        const QRect r = shot.dialogAt;
        d[QStringLiteral("rect")] = QJsonArray{r.x(), r.y(), r.width(), r.height()};
        o[QStringLiteral("dialog")] = d;
        collectMarked(shot.dialog);
    }
    o[QStringLiteral("marked")] = red;
    if (const Scene* scene = sceneNamed(QLatin1String(name)); scene && scene->widget) {
        const QString widget = QLatin1String(scene->widget);
        // In the dialog when it holds one of that name, else on the window under it.
        QJsonObject w;
        // The dialog is searched first when it holds a widget of that name. Its field then wins
        // over one of the same name on the page under it, and the dialog's corner is used as the
        // offset.
        if (shot.dialog && !shot.dialog->findChildren<QWidget*>(widget).isEmpty()) {
            w = observeWidget(shot.dialog, widget, shot.dialogAt.topLeft());
        } else if (shot.root != nullptr) {
            w = observeWidget(shot.root, widget, QPoint(0, 0));
        }
        o[QStringLiteral("widget")] = w;
    }
    // A record saved under an existing name replaces the earlier one, so the last save of a scene
    // is the one check reads.
    g_seen[QLatin1String(name)] = o;
}

bool save(const Shot& shot, const QString& dir, const char* name) {
    // The record is made before the file is written, so a failed write still leaves a record. The
    // function then returns false and names the path on stderr instead of stdout.
    observe(shot, name);
    // The file's name is the scene name plus ".png"; check recovers the scene by chopping those
    // four characters.
    const QString path = dir + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png");
    if (!shot.picture.save(path)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    std::printf("%s\n", qPrintable(path));
    return true;
}

Shot frameShot(QWidget* frame) {
    // Pending events are delivered first, so the grab shows the page after every queued answer and
    // repaint. The shot carries no dialog.
    ShellHarness::deliver();
    return Shot{frame->grab(), frame, nullptr, QRect()};
}

// Strips of pictures around a field kept as read, one per page, put side by side in one
// picture at the end.
struct KeptStrip {
    QString page;
    QPixmap strip;
};
// Filled by keepStrip in the UHF radio, Static and RTK scenes, in the order those scenes run, and
// read once by saveKeptStrips.
std::vector<KeptStrip> g_keptStrips;
// Three strips of 196 rows, each under a 16-row caption, take 3 × 212 = 636 rows. That fits the
// 640-row picture with four white rows left at its foot.
constexpr int kStripHeight = 196;
constexpr int kStripCaption = 16;

void keepStrip(QWidget* frame, const char* widget, const QString& page) {
    // A widget that is not found leaves no strip, and saveKeptStrips then fails on the count.
    ShellHarness::deliver();
    QWidget* found = nullptr;
    for (QWidget* w : frame->findChildren<QWidget*>(QLatin1String(widget))) {
        if (w->isVisibleTo(frame)) {
            found = w;
            break;
        }
    }
    if (found == nullptr) {
        std::fprintf(stderr, "kept-as-read-pages: no %s on the %s page\n", widget,
                     qPrintable(page));
        return;
    }
    const QPixmap whole = frame->grab();
    // The widget's vertical centre in frame coordinates.
    const int middle = found->mapTo(frame, QPoint(0, found->height() / 2)).y();
    // The band is centred on the widget but kept inside the grab. For a middle at y 300 it starts
    // at 202; at y 50 it is clamped to 0; at y 600 it is clamped to 640 − 196 = 444.
    const int top = qBound(0, middle - kStripHeight / 2, whole.height() - kStripHeight);
    g_keptStrips.push_back({page, whole.copy(0, top, whole.width(), kStripHeight)});
}

bool saveKeptStrips(const QString& dir) {
    // Exactly three strips are wanted. Fewer means some page had no visible widget of that name;
    // more means a strip scene ran twice.
    if (g_keptStrips.size() != 3) {
        std::fprintf(stderr, "kept-as-read-pages: %d strips, not 3\n",
                     static_cast<int>(g_keptStrips.size()));
        return false;
    }
    // The composed picture has the frame's size, so check's size test holds for it too.
    QPixmap picture(kWidth, kHeight);
    picture.fill(Qt::white);
    QPainter p(&picture);
    int y = 0;
    for (const KeptStrip& k : g_keptStrips) {
        // Each band gets a dark caption bar with the page's name in white, then the strip right
        // under it, so the pages read from top to bottom in the order they were kept.
        p.fillRect(QRect(0, y, kWidth, kStripCaption), QColor(60, 60, 60));
        p.setPen(Qt::white);
        p.drawText(QRect(6, y, kWidth - 12, kStripCaption), Qt::AlignVCenter, k.page);
        p.drawPixmap(0, y + kStripCaption, k.strip);
        y += kStripCaption + kStripHeight;
    }
    p.end();
    // With no root and no dialog, the record holds only an empty list of marks, and this scene
    // names no widget.
    return save(Shot{picture, nullptr, nullptr, QRect()}, dir, "kept-as-read-pages");
}

// The frame's picture darkened, with the dialog's drawn over it at `at`.
void drawOver(Shot& shot, QDialog* dialog, QPoint at) {
    // The dialog is grabbed on its own. The whole frame picture is darkened by black of alpha 90
    // before the dialog is painted, so only the dialog shows at full brightness. A full red of 255
    // under the darkening drops to about 165, which redPixels still counts.
    const QPixmap over = dialog->grab();
    QPainter p(&shot.picture);
    p.fillRect(shot.picture.rect(), QColor(0, 0, 0, 90));
    p.setPen(Qt::black);
    // A one-pixel black border just outside the dialog's top and left edges, and along its last
    // column and row.
    p.drawRect(QRect(at, over.size()).adjusted(-1, -1, 0, 0));
    p.drawPixmap(at, over);
    p.end();
    // The dialog and its place in the picture are kept for observe; the rectangle has the grab's
    // size.
    shot.dialog = dialog;
    shot.dialogAt = QRect(at, over.size());
}

// A dialog over the frame, sized as the program sizes it there: centred (or at the frame's
// foot).
Shot dialogShot(Varnok::FatherWidget* frame, QDialog* dialog, bool atFoot = false) {
    // The frame is grabbed before the dialog shows. The dialog is sized to its contents, shown so
    // that it lays out, then drawn centred across and a third of the way down, or 8 rows above the
    // foot. A 300 × 200 dialog lands at (90, 146), or at (90, 432) at the foot. It is hidden again
    // afterwards.
    Shot shot = frameShot(frame);
    dialog->adjustSize();
    // The width is capped at kWidth − 20 = 460; the height stays as adjustSize left it.
    dialog->resize(qMin(dialog->width(), kWidth - 20), dialog->height());
    Varnok::keepInsideFrame(dialog, frame);
    dialog->show();
    // Delivery after show lets the layout settle, so the size read next is the one the dialog ends
    // with.
    ShellHarness::deliver();
    const QSize size = dialog->size();
    const QPoint at((shot.picture.width() - size.width()) / 2,
                    atFoot ? shot.picture.height() - size.height() - 8
                           : (shot.picture.height() - size.height()) / 3);
    drawOver(shot, dialog, at);
    dialog->hide();
    return shot;
}

// The modal dialog the program has just shown through its prompts, where it placed it.
Shot placedShot(QWidget* frame, QDialog* dialog) {
    // Unlike dialogShot, the place comes from where the dialog lies on screen: its top-left minus
    // the frame's top-left. With the frame at (0, 0) and the dialog at (90, 200), it is drawn at
    // (90, 200). A dialog placed past the frame's edge runs off the picture, and its recorded
    // rectangle lets check see that.
    ShellHarness::deliver();
    Shot shot{frame->grab(), frame, nullptr, QRect()};
    const QPoint at = dialog->geometry().topLeft() - frame->geometry().topLeft();
    drawOver(shot, dialog, at);
    return shot;
}

// Runs `show` with the program's own prompts (not the recording ones), so the dialog or
// message box it opens is placed as in the field; the modal dialog is shot and closed.
bool shootRealDialog(ShellHarness& h, QWidget* frame, const QString& dir, const char* name,
                     const std::function<void()>& show) {
    bool ok = false;
    bool shot = false;
    // The recording prompts are taken out for the call and put back once show returns, so the
    // scenes after this one record their messages again.
    Varnok::Prompts::setInstance(nullptr);
    // Inside the dialog's own event loop: it is shown and sized by now. The timer goes with
    // this call, so it cannot fire later when no dialog came.
    QTimer inLoop;
    inLoop.setSingleShot(true);
    // show does not return while the modal dialog is open, so this handler runs inside the
    // dialog's own event loop. When no modal widget is active it does nothing, and shot stays
    // false.
    QObject::connect(&inLoop, &QTimer::timeout, frame, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr) {
            return;
        }
        shot = true;
        ok = save(placedShot(frame, dialog), dir, name);
        // Rejecting ends the dialog's loop, so show returns to this function.
        dialog->reject();
    });
    // A zero-interval single shot fires at the first pass of whichever event loop runs next, which
    // is the modal loop that show enters.
    inLoop.start(0);
    show();
    Varnok::Prompts::setInstance(&h.prompts);
    if (!shot) {
        std::fprintf(stderr, "%s: no dialog was shown\n", name);
    }
    // True only when a dialog was found and its picture was written.
    return ok && shot;
}

// A refusal as the user meets it: the page with its marked field, and the message box at the
// frame's foot, where it hides none of the fields. False when nothing was said.
bool refusalShot(ShellHarness& h, Varnok::FatherWidget* frame, const QString& dir,
                 const char* name) {
    // Callers clear the list before the Set, so the last message recorded is this refusal, and an
    // empty list means the page said nothing.
    if (h.prompts.shown.empty()) {
        std::fprintf(stderr, "%s: the page refused nothing\n", name);
        return false;
    }
    const varnok_test::RecordingPrompts::Shown said = h.prompts.shown.back();
    // Critical and Warning keep their icons; every other kind is shown as Information.
    const QMessageBox::Icon icon = said.kind == Varnok::Prompts::Critical ? QMessageBox::Critical
                                   : said.kind == Varnok::Prompts::Warning
                                       ? QMessageBox::Warning
                                       : QMessageBox::Information;
    // The recording prompts showed no box, so a fresh one is built from the recorded title and
    // text, with the frame as its parent. It lives on this stack frame until its shot is saved and
    // observed.
    QMessageBox box(icon, said.title, said.text, QMessageBox::Ok, frame);
    return save(dialogShot(frame, &box, true), dir, name);
}

// Picks an item of a combo box as a user does, with the keyboard: the box reports it as
// activated, which is what a field takes for the user's choice.
void pickAsUser(QComboBox* box, int index) {
    // Each press moves the current item one step toward index, as the keyboard does. The loop
    // stops after count presses even if the box does not move, so it cannot run on. From item 2 to
    // index 0 takes two Up presses; an index outside the list is never reached and ends on the
    // count.
    for (int i = 0; i < box->count() && box->currentIndex() != index; ++i) {
        const int key = box->currentIndex() < index ? Qt::Key_Down : Qt::Key_Up;
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(box, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
        QApplication::sendEvent(box, &release);
    }
}

QAction* keyNamed(Varnok::Widget* page, const char* text) {
    // Matches the action's text exactly. It returns null when the page has no such key, and each
    // caller then skips that step.
    for (QAction* a : page->actions()) {
        if (a->text() == QLatin1String(text)) {
            return a;
        }
    }
    return nullptr;
}

// ---- Network, wireless and server pages.

NetServer storedServer(const char* name, int protocol, const char* address, uint32_t port,
                       QStringList sources = {}) {
    // Every stored server gets the same user name; sources default to none.
    NetServer s;
    s.name = QString::fromLatin1(name);
    s.protocol = protocol;
    s.address = QString::fromLatin1(address);
    s.port = port;
    s.sources = std::move(sources);
    s.user = QStringLiteral("surveyor");
    return s;
}

bool serverScenes(Varnok::FatherWidget* frame, const QString& dir) {
    bool ok = true;
    NetServerConfig& store = NetServerConfig::instance();
    // Three servers are added before the list page opens, so the list shows them, and the first
    // row is selected for the list shot.
    store.addServer(storedServer("Regional CORS", 1, "caster.example.org", 2101,
                                 {QStringLiteral("RTCM3_NEAR"), QStringLiteral("CMRX_NEAR")}));
    store.addServer(storedServer("Site base", 0, "10.20.0.5", 9901));
    store.addServer(storedServer("Office relay", 3, "192.168.1.50", 5017));
    frame->onCommand(QStringLiteral("ServerConfig"));
    auto* list = qobject_cast<Varnok::ServerConfig*>(frame->page(QStringLiteral("ServerConfig")));
    list->form()->tableWidget_serverConfig->selectRow(0);
    ok &= save(frameShot(frame), dir, "server-list");

    // The New key opens the Add page, which is then fetched under its own name.
    list->newAction()->trigger();
    auto* add = qobject_cast<Varnok::ServerConfig_Add*>(frame->page(QStringLiteral("Add")));
    Ui::ServerWidget* f = add->serverWidget()->form();
    f->lineEdit_name->setText(QStringLiteral("New caster"));
    // The protocol is picked by its item data 1, not by its position in the box.
    f->comboBox_protocol->setCurrentIndex(f->comboBox_protocol->findData(1));
    f->lineEdit_address->setText(QStringLiteral("ntrip.example.net"));
    f->lineEdit_port->setText(QStringLiteral("2101"));
    f->listWidget_source->addItems({QStringLiteral("VRS_RTCM3"), QStringLiteral("NEAREST")});
    f->lineEdit_guestName->setText(QStringLiteral("surveyor"));
    f->lineEdit_psw->setText(QStringLiteral("password"));
    ok &= save(frameShot(frame), dir, "server-add-ntrip");
    {
        // Scoped so that the dialog is destroyed only after its shot has been saved and observed.
        Varnok::Source_Add dialog(add->serverWidget());
        dialog.setSources({QStringLiteral("VRS_RTCM3")});
        dialog.form()->lineEdit->setText(QStringLiteral("VRS_RTCM3"));
        dialog.form()->okButton->click();
        ok &= save(dialogShot(frame, &dialog), dir, "server-source-add");
    }
    // Back to the list, where the second row is selected so that Details opens that server.
    frame->backAction()->trigger();
    list->form()->tableWidget_serverConfig->selectRow(1);
    list->detailAction()->trigger();
    ok &= save(frameShot(frame), dir, "server-detail");
    // Two backs: from the details to the list, and from the list out.
    frame->backAction()->trigger();
    frame->backAction()->trigger();
    return ok;
}

bool wirelessScenes(ShellHarness& harness, Varnok::FatherWidget* frame, const QString& dir) {
    namespace R = Varnok::WirelessRules;
    bool ok = true;
    // Real timer lengths: the scenes answer before any time-out.
    Varnok::setUiScale(1.0);
    // The device cache is filled before the page opens, so the page's first query reads these
    // values. Each round after that either announces codes one at a time with delivery between
    // them, or fires the tab's query timer to end the round.
    harness.connectAs(1);
    Varnok::DeviceManager* dm = Varnok::DeviceManager::instance();
    Varnok::DeviceCache& c = Varnok::DeviceManagerTestAccess::cache(*dm);
    // The hardware word and firmware text are set, then parsed, so the device manager's version
    // state matches them.
    c.hardwareInfo.word[1] = 2;
    std::strcpy(c.firmwareInfo.text1, "1.2.3");
    dm->parseFirmwareVersion();
    // The access point record and status stay the same for every Wi-Fi round unless a round
    // changes them.
    c.wifiParams = R::apRecord("RTK-BASE-0042", 2, QStringLiteral("fieldwork"));
    c.wifiStatus = 2;
    c.wifiMode = 1;
    c.wifiAutoOpen = true;
    frame->onCommand(QStringLiteral("WirelessConfig"));
    auto* window =
        qobject_cast<Varnok::WirelessConfigWidget*>(frame->page(QStringLiteral("WirelessConfig")));
    // Nothing answered in the query's time: the power is unknown, not off, and marked.
    varnok_test::fireTimer(window->wifiTab(), varnok_test::queryTimerOf(window->wifiTab()));
    ShellHarness::deliver();
    harness.prompts.shown.clear();
    ok &= save(frameShot(frame), dir, "wireless-wifi-unknown");
    // The same state is saved again under a second scene. The two scenes check different widgets,
    // cbPowerOn and leSSID.
    ok &= save(frameShot(frame), dir, "wireless-wifi-unknown-off");
    // The answers come late, and fill it.
    for (int code : {47, 46, 45, 48}) {
        dm->announce(code);
        ShellHarness::deliver();
    }
    ok &= save(frameShot(frame), dir, "wireless-wifi");
    // Asked again: the access point answers but the power status says neither on nor off.
    c.wifiStatus = 0;
    window->wifiTab()->queryInfo();
    for (int code : {47, 46, 45, 48}) {
        dm->announce(code);
        ShellHarness::deliver();
    }
    ok &= save(frameShot(frame), dir, "wireless-wifi-power-unreported");
    c.wifiStatus = 2;
    window->wifiTab()->queryInfo();
    for (int code : {47, 46, 45, 48}) {
        dm->announce(code);
        ShellHarness::deliver();
    }

    // Modem values are set before the modem tab is shown, so its first query reads them.
    c.modemPowerStatus = 2;
    c.modemAutoPower = true;
    c.modemBandMode = 3;
    c.modemWorkMode = 2;
    c.dialParams =
        R::dialRecord(QStringLiteral("*99#"), QString(), QString(), QStringLiteral("internet"));
    c.csdParams = R::csdRecord(QStringLiteral("+4930123456"), 0);
    c.csdStatus.status = 6;
    window->tabs()->setCurrentIndex(1);
    ShellHarness::deliver();
    // Nothing answered in the query's time: the modem's power is not known.
    varnok_test::fireTimer(window->apnTab(), varnok_test::queryTimerOf(window->apnTab()));
    ShellHarness::deliver();
    ok &= save(frameShot(frame), dir, "wireless-modem-unknown");
    // A new round, answered by the eight codes below, each delivered before the next.
    window->onQueryInfo();
    ShellHarness::deliver();
    for (int code : {50, 49, 51, 53, 54, 75, 77, 76}) {
        dm->announce(code);
        ShellHarness::deliver();
    }
    ok &= save(frameShot(frame), dir, "wireless-modem-csd");
    // The communication mode never answers: neither mode's rows, the line in their place.
    window->onQueryInfo();
    for (int code : {50, 52, 49, 51, 53, 54, 77}) {
        dm->announce(code);
        ShellHarness::deliver();
    }
    varnok_test::fireTimer(window->apnTab(), varnok_test::queryTimerOf(window->apnTab()));
    ShellHarness::deliver();
    ok &= save(frameShot(frame), dir, "wireless-modem-mode-unknown");
    // The same tab on packet data, dialled.
    c.modemWorkMode = 1;
    c.modemDialStatus.status = 1;
    window->onQueryInfo();
    for (int code : {50, 52, 49, 51, 53, 54, 75, 77}) {
        dm->announce(code);
        ShellHarness::deliver();
    }
    ok &= save(frameShot(frame), dir, "wireless-modem-gprs");
    // Cleared by the user and no band chosen: each field is named under the tab's own words.
    if (QAction* set = keyNamed(window, "Set")) {
        auto* tab = window->apnTab();
        for (const char* name : {"leAPN", "leDialNum"}) {
            if (auto* edit = tab->findChild<QLineEdit*>(QLatin1String(name))) {
                edit->clear();
                // clear() does not emit textEdited, which Qt emits only for user edits. It is
                // emitted by hand so the page takes the field as cleared by the user.
                emit edit->textEdited(QString());
            }
        }
        if (auto* band = tab->findChild<QComboBox*>(QStringLiteral("cbMode"))) {
            // Index −1 leaves the band box with nothing chosen.
            band->setCurrentIndex(-1);
        }
        harness.prompts.shown.clear();
        set->trigger();
        ok &= refusalShot(harness, frame, dir, "refusal-apn");
    }
    // Leaves the wireless page, drops the connection and puts the scale back to 0.0, as each scene
    // group does on its way out.
    frame->backAction()->trigger();
    harness.disconnect();
    Varnok::setUiScale(0.0);
    return ok;
}

// ---- Data link pages of old-protocol receivers: radio panel, GPRS panel, call sign, APN.
bool renderDataLinkPages(ShellHarness& harness, Varnok::FatherWidget* frame, const QString& dir) {
    using namespace Varnok;
    bool ok = true;
    Varnok::setUiScale(1.0);  // the pages' time-outs must not end the scripted queries
    // rx answers as an old-protocol receiver through the harness; each call feeds one answer to
    // the open page.
    varnok_test::OldReceiver rx(harness);
    rx.deviceInfo(2);
    // The later refusal relies on its 472.5 lying above the 470 passed here.
    rx.radioInfo((1u << 25) | (1u << 28) | (1u << 29) | (1u << 30),
                 (1u << 16) | (1u << 17) | (1u << 20) | (1u << 23) | (1u << 24) | (1u << 27), 0xF,
                 410, 470, 12.5, 8);
    frame->onCommand(QStringLiteral("DataLink"));
    rx.mode(1, 455.05);
    rx.spacing(0);
    rx.mode(1, 455.05);  // the frequency read again with the spacing known
    rx.power(4);
    // The sensitivity query is answered through the script with 1.
    harness.script().answer<void(Rdo_Sensitv&)>(
        "Get_Radio_Sensitivity", [](Rdo_Sensitv& s) { s = static_cast<Rdo_Sensitv>(1); });
    rx.fire(0x800u);
    // Zero-initialised, so the seven copied bytes are followed by zeros, with the length set to
    // the same seven.
    Radio_Callsign c{};
    c.on = 1;
    c.interval = 10;
    std::memcpy(c.text, "VARNOK1", 7);
    c.length = 7;
    rx.callsign(c);
    ok &= save(frameShot(frame), dir, "datalink-radio");

    // A frequency beyond the radio's band is refused, the spin box marked.
    if (auto* radio = frame->currentPage()) {
        auto* frequency =
            radio->findChild<QDoubleSpinBox*>(QStringLiteral("doubleSpinBox_currentFrq_RX"));
        QAction* set = keyNamed(radio, "Set");
        if (frequency != nullptr && set != nullptr) {
            harness.prompts.shown.clear();
            // The over-the-air rate this receiver does not report, chosen as a user would.
            if (auto* baud = radio->findChild<QComboBox*>(QStringLiteral("comboBox_baudrate"));
                baud != nullptr && baud->currentIndex() < 0) {
                // Only when no rate is selected, so a receiver that reports a rate keeps it.
                pickAsUser(baud, 0);
            }
            // 472.5 is above the 470 given to radioInfo. After the shot the value goes back to
            // 455.05, so the scenes after it start from the reported frequency.
            frequency->setValue(472.5);
            set->trigger();
            ok &= refusalShot(harness, frame, dir, "refusal-spin-box");
            frequency->setValue(455.05);
        }
    }

    auto* page = qobject_cast<Varnok::DataChain*>(frame->page(QStringLiteral("DataLink")));
    if (page) {
        // The call sign button is clicked and shot. Closing the frame afterwards, with a delivery,
        // lets the next scene open its page again.
        page->radioPanel()->callsignButton()->click();
        ok &= save(frameShot(frame), dir, "callsign");
        frame->close();
        ShellHarness::deliver();
    }

    // Zero-initialised. The server name takes 14 bytes, and count carries that length.
    WirelessInfo w{};
    std::memcpy(w.server.name, "caster.example", 14);
    w.server.count = 14;
    w.port = 2101;
    w.protocol = 1;
    w.loginFlag = 1;
    // Capabilities and protocols are written as raw 32-bit words into the capability bytes, four
    // bytes each.
    const std::uint32_t caps = (1u << 16) | (1u << 23);
    const std::uint32_t protocols = 7u << 16;
    std::memcpy(w.capability, &caps, 4);
    std::memcpy(w.capability + 4, &protocols, 4);
    std::strcpy(w.loginText1, "surveyor");
    std::strcpy(w.loginText2, "secret");
    std::strcpy(w.textB, "internet");
    std::strcpy(w.textA, "*99#");
    cors_info cors{};
    std::memcpy(cors.mountPoint, "RTCM32", 6);
    std::memcpy(cors.userName, "surveyor", 8);
    std::memcpy(cors.password, "secret", 6);
    // Mode 0 this time, followed by the wireless, CORS and login answers, for the GPRS scene.
    rx.mode(0, 0);
    rx.wireless(w);
    rx.cors(cors);
    rx.loginMode(1);
    ok &= save(frameShot(frame), dir, "datalink-gprs");
    frame->close();
    ShellHarness::deliver();

    frame->onCommand(QStringLiteral("WirelessConfig"));
    rx.fire(0x20000000u);
    ok &= save(frameShot(frame), dir, "wireless-config-old");
    frame->close();
    ShellHarness::deliver();
    Varnok::setUiScale(0.0);
    return ok;
}

// ---- Data link page of new-protocol receivers: the UHF radio panel of a module spanning
// the three bands, and the network panel as an NTRIP client.
bool renderNewDataLinkPages(ShellHarness& harness, Varnok::FatherWidget* frame,
                            const QString& dir) {
    bool ok = true;
    harness.connectAs(1);
    Varnok::setUiScale(1.0);  // the scenes end the panels' queries themselves
    // loadRadio's result joins ok; a failure does not stop the scenes that follow.
    ok &= varnok_test::loadRadio(harness, 5);
    // Three channels in band 0 for the panel's channel list.
    RadioConfig::instance().setChannelTable({{455.05, 1}, {456.05, 1}, {457.05, 1}}, 0);
    varnok_test::NewReceiver rx(harness);
    frame->onCommand(QStringLiteral("DataLink"));
    auto* page = qobject_cast<Varnok::DataLinkWidget*>(frame->page(QStringLiteral("DataLink")));
    if (!page) {
        return false;
    }
    // The radio's answers; a value left out does not come.
    const auto answerRadio = [&](std::optional<int> protocol, std::optional<int> sensitivity) {
        // One full round in a fixed order, ended by firing the panel's own timers. A protocol left
        // as nullopt is never sent, and a sensitivity left out also leaves out the FEC and auto
        // power answers.
        rx.mode(1);
        rx.powerStatus(2);
        if (protocol) {
            rx.protocol(*protocol);
        }
        rx.frequency(455.05f);
        rx.power(20);
        rx.stepper(125);
        rx.airBaud(9600);
        if (sensitivity) {
            rx.sensitivity(*sensitivity);
            rx.fec(1);
            rx.autoPower(1);
        }
        varnok_test::fireOwnTimers(page->radioPanel());
        ShellHarness::deliver();
    };
    answerRadio(4, 2);
    ok &= save(frameShot(frame), dir, "datalink-new-radio");

    // While the query is out: answers land before the module's lists are built, none red.
    page->onQueryInfo();
    rx.mode(1);
    rx.powerStatus(2);
    rx.protocol(4);
    rx.frequency(455.05f);
    rx.power(20);
    rx.stepper(125);
    ShellHarness::deliver();
    // Shot while the query is still out: the answers given so far, no timer fired. The timers are
    // fired right after, to end the round.
    ok &= save(frameShot(frame), dir, "datalink-new-radio-querying");
    varnok_test::fireOwnTimers(page->radioPanel());
    ShellHarness::deliver();

    // A frequency the receiver reports outside the module's band: kept as read.
    page->onQueryInfo();
    rx.mode(1);
    rx.powerStatus(2);
    rx.protocol(4);
    // 300.5 is reported in place of 455.05, with the rest of a normal round, and the timers end
    // it.
    rx.frequency(300.5f);
    rx.power(20);
    rx.stepper(125);
    rx.airBaud(9600);
    rx.sensitivity(2);
    varnok_test::fireOwnTimers(page->radioPanel());
    ShellHarness::deliver();
    ok &= save(frameShot(frame), dir, "datalink-new-radio-outside-band");

    // A partial answer: the protocol and the sensitivity did not come. The Set names the
    // protocol under the panel's own words; the sensitivity, which may stay as it is, is left
    // out.
    page->onQueryInfo();
    // Both left out, so no protocol, sensitivity, FEC or auto power answer comes before the timers
    // end the round.
    answerRadio(std::nullopt, std::nullopt);
    harness.prompts.shown.clear();
    // The recorded prompts were cleared first, so the refusal shot reads this Set's message.
    if (QAction* set = keyNamed(page, "Set")) {
        set->trigger();
    }
    ok &= refusalShot(harness, frame, dir, "refusal-named");
    // The same refusal's box where the program places it, with no window manager.
    if (QAction* set = keyNamed(page, "Set")) {
        // The same Set is triggered a second time with the program's own prompts, so the box is
        // shot where the program places it on screen.
        ok &=
            shootRealDialog(harness, frame, dir, "message-box-in-frame", [set] { set->trigger(); });
    }
    // A sensitivity code no item names is shown by its code.
    page->onQueryInfo();
    // Sensitivity 5, with every other answer as in the first round.
    answerRadio(4, 5);
    ok &= save(frameShot(frame), dir, "datalink-new-radio-code");
    keepStrip(frame, "cbSen", QStringLiteral("UHF radio: a sensitivity no item names"));

    // A protocol and a spacing the module's lists lack: shown by their codes, kept as read.
    page->onQueryInfo();
    rx.mode(1);
    rx.powerStatus(2);
    // Protocol 9 and step 77, the rest as in a full round.
    rx.protocol(9);
    rx.frequency(455.05f);
    rx.power(20);
    rx.stepper(77);
    rx.airBaud(9600);
    rx.sensitivity(2);
    rx.fec(1);
    rx.autoPower(1);
    varnok_test::fireOwnTimers(page->radioPanel());
    ShellHarness::deliver();
    ok &= save(frameShot(frame), dir, "datalink-new-radio-odd-protocol");

    // A network round: mode 3 with a server type, address, source, account and auto open. No timer
    // is fired before the shot.
    page->onQueryInfo();
    rx.mode(3);
    rx.serverType(2);
    Brevan2011::BVParse::QX_IP_ADDRESS_STRUCT address{};
    address.address = 0xC0A80114u;
    address.port = 2101;
    rx.address(address);
    Brevan2011::BVParse::QX_CORS_DATA_SOURCE_STRUCT source{};
    std::memcpy(source.source, "RTCM32", 6);
    rx.source(source);
    Brevan2011::BVParse::QX_ACCOUNT_STRUCT account{};
    std::memcpy(account.user, "surveyor", 8);
    std::memcpy(account.password, "secret", 6);
    rx.account(account);
    rx.autoOpen(1);
    // The source, user and password are copied without a terminating zero; the structs are
    // zero-initialised, so the bytes after them read as zero.
    ok &= save(frameShot(frame), dir, "datalink-new-ntrip");
    frame->close();
    ShellHarness::deliver();
    // The radio set up by loadRadio is reset before the connection drops.
    varnok_test::resetRadio();
    Varnok::setUiScale(0.0);
    harness.disconnect();
    return ok;
}

// ---- Radio channel pages: the channel file's three bands (old protocol), the new-protocol
// receiver's band tables, and the sixteen-channel table after login with its answers in.
bool renderRadioChannelPages(ShellHarness& harness, Varnok::FatherWidget* frame,
                             const QString& dir) {
    bool ok = true;
    Varnok::DeviceManager* dm = Varnok::DeviceManager::instance();
    harness.connectAs(2);
    // The radio type is written straight into the cache after connecting, before the page opens.
    Varnok::DeviceManagerTestAccess::cache(*dm).radioInfo.radioType = 8;
    frame->onCommand(QStringLiteral("RadioChannel"));
    ok &= save(frameShot(frame), dir, "radio-channel-file");
    harness.disconnect();

    harness.connectAs(1);
    // Ten channels per band, 0.5 apart from a base of 456.05, 430.0 or 415.05. Band 1's fourth
    // channel (i = 3) is therefore 431.5.
    for (int band = 0; band < 3; ++band) {
        std::vector<RadioChannel> table;
        for (int i = 0; i < 10; ++i) {
            table.push_back({(band == 0 ? 456.05 : band == 1 ? 430.0 : 415.05) + 0.5 * i, 0});
        }
        RadioConfig::instance().setChannelTable(table, band);
    }
    frame->onCommand(QStringLiteral("RadioChannel"));
    ok &= save(frameShot(frame), dir, "radio-channel-k45");
    // The tables are emptied again after the shot, so the next scene starts with none.
    for (int band = 0; band < 3; ++band) {
        RadioConfig::instance().setChannelTable({}, band);
    }
    // No tables from the receiver: the program's defaults for its radio, said so.
    RadioConfig::instance().loadForType(7);
    // The defaults for type 7 are loaded, then Get is triggered and the wait lasts until the page
    // stops querying.
    if (auto* k45 = qobject_cast<Varnok::Widget*>(frame->page(QStringLiteral("RadioChannel")))) {
        if (QAction* get = keyNamed(k45, "Get")) {
            get->trigger();
        }
        ShellHarness::waitFor([k45] { return !k45->isQuerying(); });
    }
    ok &= save(frameShot(frame), dir, "radio-channel-k45-no-tables");
    varnok_test::resetRadio();
    harness.disconnect();

    // A receiver's tables seen, then the next receiver, which sends none: nothing of the
    // first one's is shown.
    harness.connectAs(1);
    // The first connection's tables are shown and its read is waited out. The reconnection that
    // follows sends none, and the scene checks that none of these remain.
    RadioConfig::instance().setChannelTable({{461.0, 0}, {462.0, 0}, {463.0, 0}}, 0);
    frame->onCommand(QStringLiteral("RadioChannel"));
    if (auto* k45 = qobject_cast<Varnok::Widget*>(frame->currentPage())) {
        ShellHarness::waitFor([k45] { return !k45->isQuerying(); });
    }
    harness.disconnect();
    harness.connectAs(1);
    frame->onCommand(QStringLiteral("RadioChannel"));
    if (auto* k45 = qobject_cast<Varnok::Widget*>(frame->currentPage())) {
        ShellHarness::waitFor([k45] { return !k45->isQuerying(); });
    }
    ok &= save(frameShot(frame), dir, "radio-channel-k45-reconnected");
    harness.disconnect();

    // The read waits for its answers here, not for its timer.
    Varnok::setUiScale(1.0);
    // Stored password and logged-in state, so the page opens as after login.
    Varnok::PasswordStore::instance().write(QStringLiteral("secret1"));
    Varnok::PasswordStore::instance().setLoggedIn(true);
    harness.connectAs(2, 0, true, true);
    Varnok::DeviceCache& cache = Varnok::DeviceManagerTestAccess::cache(*dm);
    // Channel types are switched on, and the range, spacing and type are set in the cache before
    // the page opens.
    Varnok::DeviceManagerTestAccess::setRadioChannelTypes(*dm, true);
    cache.radioInfo.lower = 450.0;
    cache.radioInfo.upper = 470.0;
    cache.radioInfo.spacing = 12.5;
    cache.radioInfo.radioType = 6;
    frame->onCommand(QStringLiteral("RadioChannel"));
    // The page opens and asks first; its answers come after, as from the receiver.
    ShellHarness::deliver();
    // The earlier channel lists are cleared, so only this answer's sixteen entries stand.
    cache.channelFreqs.clear();
    cache.channelTypes.clear();
    // Channel 0 gets 0.0 and each other channel gets 36404 + 40·i (channel 1: 36444). Every third
    // channel from channel 2 (2, 5, 8, 11, 14) gets type 1.
    for (int i = 0; i < 16; ++i) {
        cache.channelFreqs.push_back(i == 0 ? 0.0 : 36404.0 + 40.0 * i);
        cache.channelTypes.push_back(i % 3 == 2 ? 1 : 0);
    }
    dm->announce(71);
    dm->announce(70);
    // A radio with a spacing setting (the earlier scenes' record) answers it too: 12.5 kHz.
    cache.channelSpace = 0;
    dm->announce(20);
    // Saved before the login dialog is opened, so this picture shows the table alone.
    ok &= save(frameShot(frame), dir, "radio-channel-v2");
    // Its Login key opens the dialog where the program places it, with no window manager.
    if (QAction* login = keyNamed(frame->currentPage(), "Login")) {
        // The Login key's dialog is shot where the program places it, through its own prompts.
        ok &= shootRealDialog(harness, frame, dir, "login-in-frame", [login] { login->trigger(); });
    } else {
        std::fprintf(stderr, "login-in-frame: the page offers no Login key\n");
        ok = false;
    }
    Varnok::setUiScale(0.0);
    harness.disconnect();
    return ok;
}

// The sixteen-channel table of a radio that can transmit, its uses as answered.
bool renderRadioChannelUses(ShellHarness& harness, Varnok::FatherWidget* frame, const QString& dir,
                            const char* scene, const std::vector<int>& uses) {
    // The same login and cache setup as the sixteen-channel scene, with wordC 0. All sixteen
    // channels get a frequency, none 0.0, and the uses vector becomes the types answer exactly as
    // given, whatever its length.
    Varnok::DeviceManager* dm = Varnok::DeviceManager::instance();
    Varnok::setUiScale(1.0);
    Varnok::PasswordStore::instance().write(QStringLiteral("secret1"));
    Varnok::PasswordStore::instance().setLoggedIn(true);
    harness.connectAs(2, 0, true, true);
    Varnok::DeviceCache& cache = Varnok::DeviceManagerTestAccess::cache(*dm);
    Varnok::DeviceManagerTestAccess::setRadioChannelTypes(*dm, true);
    cache.radioInfo.lower = 450.0;
    cache.radioInfo.upper = 470.0;
    cache.radioInfo.spacing = 12.5;
    cache.radioInfo.radioType = 6;
    cache.radioInfo.wordC = 0;
    frame->onCommand(QStringLiteral("RadioChannel"));
    ShellHarness::deliver();
    cache.channelFreqs.clear();
    cache.channelTypes = uses;
    for (int i = 0; i < 16; ++i) {
        cache.channelFreqs.push_back(36404.0 + 40.0 * i);
    }
    dm->announce(71);
    dm->announce(70);
    const bool ok = save(frameShot(frame), dir, scene);
    Varnok::setUiScale(0.0);
    harness.disconnect();
    return ok;
}

// Use codes no list carries: each shown by its code, marked, with both boxes not known.
bool renderRadioChannelUnlistedUse(ShellHarness& harness, Varnok::FatherWidget* frame,
                                   const QString& dir) {
    // Sixteen codes, including 255 and codes above 3, so several fall outside the lists.
    return renderRadioChannelUses(harness, frame, dir, "radio-channel-unlisted-use",
                                  {0, 1, 2, 3, 5, 7, 9, 255, 1, 2, 3, 0, 4, 6, 8, 10});
}

// A short use answer: the first eight channels' uses alone.
bool renderRadioChannelHalfReadUses(ShellHarness& harness, Varnok::FatherWidget* frame,
                                    const QString& dir) {
    // Eight uses only, for the first eight channels.
    return renderRadioChannelUses(harness, frame, dir, "radio-channel-half-read-uses",
                                  {0, 1, 2, 3, 0, 1, 2, 3});
}

// The sixteen-channel table of a radio that never said its type: the receiver's counts, no
// frequency, Set off and the line that says why.
bool renderRadioChannelUnknownStep(ShellHarness& harness, Varnok::FatherWidget* frame,
                                   const QString& dir) {
    Varnok::DeviceManager* dm = Varnok::DeviceManager::instance();
    Varnok::PasswordStore::instance().write(QStringLiteral("secret1"));
    Varnok::PasswordStore::instance().setLoggedIn(true);
    harness.connectAs(2, 0, true, true);
    Varnok::DeviceCache& cache = Varnok::DeviceManagerTestAccess::cache(*dm);
    Varnok::DeviceManagerTestAccess::setRadioChannelTypes(*dm, true);
    // A zeroed radio record, so the radio's type is not known when the page asks.
    cache.radioInfo = Brevan2011::BVParse::Radio_Info{};
    // The type question goes unanswered: its time runs out here, as the event loop would
    // deliver it; the table's answers come once it is asked for.
    Varnok::setUiScale(1.0);
    frame->onCommand(QStringLiteral("RadioChannel"));
    auto* page = qobject_cast<Varnok::RadioChannelWidget_V2*>(frame->currentPage());
    // ok holds only when the page is the sixteen-channel widget and is querying once opened.
    bool ok = page != nullptr && page->isQuerying();
    if (ok) {
        // The first timer registered on the page is taken as its query timer, and a timer event
        // for it is sent straight to the page, as the loop would send it at time-out. With no
        // timers, ok turns false and nothing is sent.
        const auto timers = QAbstractEventDispatcher::instance()->registeredTimers(page);
        ok = !timers.isEmpty();
        if (ok) {
            QTimerEvent out(timers.first().timerId);
            QCoreApplication::sendEvent(page, &out);
        }
        ShellHarness::deliver();
        cache.channelFreqs.clear();
        cache.channelTypes.clear();
        for (int i = 0; i < 16; ++i) {
            // Channel 0 gets 0.0, the others 23150 + 25·i, so channel 1 is 23175.
            cache.channelFreqs.push_back(i == 0 ? 0.0 : 23150.0 + 25.0 * i);
            cache.channelTypes.push_back(i % 3 == 2 ? 1 : 0);
        }
        dm->announce(71);
        dm->announce(70);
        ShellHarness::deliver();
    }
    // With ok false the test short-circuits, so a null page is never dereferenced. The picture is
    // saved even when the test fails, so it can still be looked at.
    if (!ok || page->stepKnown() || !page->noteLabel()->isVisible()) {
        std::fprintf(stderr, "radio-channel-unknown-step: the table was not shown as counts\n");
        ok = false;
    }
    ok &= save(frameShot(frame), dir, "radio-channel-unknown-step");
    Varnok::setUiScale(0.0);
    harness.disconnect();
    return ok;
}

// The old radio panel of a radio whose type never came: a 20 kHz radio's channel table shown
// as counts, none to pick, and the line that says why.
bool renderDataLinkUnknownType(ShellHarness& harness, Varnok::FatherWidget* frame,
                               const QString& dir) {
    Varnok::DeviceManager* dm = Varnok::DeviceManager::instance();
    harness.connectAs(5, 0, true, true);
    Varnok::DeviceCache& cache = Varnok::DeviceManagerTestAccess::cache(*dm);
    // The radio record and the range are both zeroed, so the type and the band are not known.
    cache.radioInfo = Brevan2011::BVParse::Radio_Info{};
    cache.radioRange = Brevan2011::BVParse::Radio_Range{};
    Varnok::setUiScale(1.0);
    varnok_test::OldReceiver rx(harness);
    rx.deviceInfo(2);
    frame->onCommand(QStringLiteral("DataLink"));
    // Mode 1 at 463.0, then sixteen channel frequencies announced with code 71.
    rx.mode(1, 463.0);
    cache.channelFreqs.clear();
    for (int i = 0; i < 16; ++i) {
        cache.channelFreqs.push_back(i == 0 ? 0.0 : 23150.0 + 25.0 * i);
    }
    dm->announce(71);
    ShellHarness::deliver();
    auto* page = qobject_cast<Varnok::DataChain*>(frame->currentPage());
    QComboBox* channel =
        page
            ? page->radioPanel()->findChild<QComboBox*>(QStringLiteral("comboBox_signalChannel_RX"))
            : nullptr;
    // Four conditions: the channel box exists, is off, lists 16 items, and item 1's text contains
    // "count".
    const bool ok = channel != nullptr && !channel->isEnabled() && channel->count() == 16 &&
                    channel->itemText(1).contains(QStringLiteral("count"));
    if (!ok) {
        std::fprintf(stderr,
                     "datalink-radio-unknown-type: the channels were not shown as counts\n");
    }
    // Saved whatever the test found; the result needs both the test and the write.
    const bool saved = save(frameShot(frame), dir, "datalink-radio-unknown-type");
    frame->close();
    ShellHarness::deliver();
    Varnok::setUiScale(0.0);
    harness.disconnect();
    return ok && saved;
}

// The old radio panel whose air baud query never answered: the power, the frequency and the
// receiver's channel table shown, and the line naming the baud.
bool renderDataLinkPartAnswered(ShellHarness& harness, Varnok::FatherWidget* frame,
                                const QString& dir) {
    Varnok::DeviceManager* dm = Varnok::DeviceManager::instance();
    harness.connectAs(5, 0, true, true);
    // Channel table version 2 is switched on before the page opens.
    Varnok::DeviceManagerTestAccess::setRadioChannelV2(*dm, true);
    Varnok::setUiScale(1.0);
    varnok_test::OldReceiver rx(harness);
    rx.deviceInfo(2);
    rx.radioInfo((1u << 28) | (1u << 29) | (1u << 30),
                 (1u << 17) | (1u << 21) | (1u << 24) | (1u << 27), 0xF, 450, 470, 12.5, 10);
    frame->onCommand(QStringLiteral("DataLink"));
    // Mode 5 at 463.0125 and power 3 are answered; the air baud never is.
    rx.mode(5, 463.0125);
    rx.power(3);
    Varnok::DeviceCache& cache = Varnok::DeviceManagerTestAccess::cache(*dm);
    cache.channelFreqs.clear();
    for (int i = 0; i < 16; ++i) {
        cache.channelFreqs.push_back(i == 0 ? 0.0 : 36404.0 + 40.0 * i);
    }
    dm->announce(71);
    ShellHarness::deliver();
    auto* page = qobject_cast<Varnok::DataChain*>(frame->currentPage());
    if (page) {
        // The page's own timers are fired to end its query, leaving the air baud unanswered.
        varnok_test::fireOwnTimers(page);
        ShellHarness::deliver();
    }
    QComboBox* channel =
        page
            ? page->radioPanel()->findChild<QComboBox*>(QStringLiteral("comboBox_signalChannel_RX"))
            : nullptr;
    auto* line =
        page ? page->radioPanel()->findChild<QLabel*>(QStringLiteral("notReadLine")) : nullptr;
    // 16 items in the channel box and a visible line that names "OTA Baud".
    const bool ok = channel != nullptr && channel->count() == 16 && line != nullptr &&
                    line->isVisible() && line->text().contains(QStringLiteral("OTA Baud"));
    if (!ok) {
        std::fprintf(stderr,
                     "datalink-radio-part-answered: the channels or the line were not shown\n");
    }
    const bool saved = save(frameShot(frame), dir, "datalink-radio-part-answered");
    frame->close();
    ShellHarness::deliver();
    Varnok::setUiScale(0.0);
    harness.disconnect();
    return ok && saved;
}

// ---- Recording, satellite channel and NMEA output pages.

void setRecordBytes(Varnok::DeviceCache& c) {
    // Writes the raw bytes of deviceInfo by offset, not by field, so these offsets hold only while
    // that struct's layout stays as it is.
    auto* d = reinterpret_cast<unsigned char*>(&c.deviceInfo);
    d[76] = 1;    // Auto
    d[77] = 128;  // 1 week
    d[81] = 5;    // 5 s
    d[82] = 10;   // mask
    d[83] = 3;    // 16GB
}

bool surveyScenes(ShellHarness& harness, Varnok::FatherWidget* frame, const QString& dir) {
    bool ok = true;
    Varnok::DeviceManager* dm = Varnok::DeviceManager::instance();
    Varnok::DeviceCache& cache = Varnok::DeviceManagerTestAccess::cache(*dm);
    // Each announce is delivered at once, so every answer is handled before the next one comes.
    auto announce = [dm](int code) {
        dm->announce(code);
        ShellHarness::deliver();
    };

    harness.disconnect();
    // A fresh connection for the survey pages, with the static status query switched on.
    harness.connectAs(0, 2, true);
    Varnok::DeviceManagerTestAccess::setStaticStatusQuery(*dm, true);
    setRecordBytes(cache);
    // The point is reset to zero before its fields are set, so nothing from earlier remains.
    cache.staticPoint = {};
    cache.staticPoint.nameLength = 5;
    std::memcpy(cache.staticPoint.name, "PT001", 5);
    const float height = 1.5f;
    // The float's bytes are copied into value exactly as they are stored.
    std::memcpy(&cache.staticPoint.value, &height, sizeof height);
    cache.staticPoint.byteField = 28;
    cache.staticPoint.method = 4;
    std::strcpy(cache.staticAntType, "ZORK45");
    cache.staticStatus = true;
    frame->onCommand(QStringLiteral("Static"));
    // The advanced box is ticked before the answers, so its rows are shown when they are filled.
    if (auto* box =
            frame->currentPage()->findChild<QCheckBox*>(QStringLiteral("checkBox_advance"))) {
        box->setChecked(true);
    }
    announce(5);
    announce(39);
    ok &= save(frameShot(frame), dir, "static-antenna");

    // The next visit reads the receiver's antenna on no list.
    frame->backAction()->trigger();
    // The next visit changes only the antenna type and byteField, then goes through the same open,
    // tick and answers.
    std::strcpy(cache.staticAntType, "ODD-ANT-X");
    cache.staticPoint.byteField = 77;
    frame->onCommand(QStringLiteral("Static"));
    if (auto* box =
            frame->currentPage()->findChild<QCheckBox*>(QStringLiteral("checkBox_advance"))) {
        box->setChecked(true);
    }
    announce(5);
    announce(39);
    ok &= save(frameShot(frame), dir, "static-antenna-unlisted");
    keepStrip(frame, "comboBox_antenna_type", QStringLiteral("Static: an antenna no list carries"));

    // Channels 0 and 2 on.
    cache.satelliteChannels[0] = true;
    cache.satelliteChannels[2] = true;
    frame->onCommand(QStringLiteral("SatelliteChannelControl"));
    ok &= save(frameShot(frame), dir, "satellite-channels");

    // Firmware that cannot be asked: every sentence not known, the line saying what Accept does.
    frame->onCommand(QStringLiteral("0183OutPut"));
    // Opened before output extensions are switched on.
    ok &= save(frameShot(frame), dir, "nmea-output-not-reported");
    frame->backAction()->trigger();

    Varnok::DeviceManagerTestAccess::setOutputExtensions(*dm, true);
    cache.nmeaConfigs.port = 3;
    cache.nmeaConfigs.value = 3;
    // Five (sentence, rate) pairs on port 3; nmeaRateCodes gives each sentence's rate code in the
    // same order.
    cache.nmeaConfigs.messages = {{1, 3}, {64, 4}, {256, 3}, {32, 11}, {2, 3}};
    // GPGLL's 9 has no item: shown by its code.
    cache.nmeaRateCodes = {3, 4, 3, 11, 9};
    // Scale 0.02 stays in force for the three NMEA scenes. Each wait below ends when the page
    // starts or stops querying.
    Varnok::setUiScale(0.02);
    frame->onCommand(QStringLiteral("0183OutPut"));
    // Waits until the page has started its query, so the answer lands inside it.
    ShellHarness::waitFor([frame] { return frame->currentPage()->isQuerying(); });
    announce(72);
    ok &= save(frameShot(frame), dir, "nmea-output-board2");
    harness.disconnect();

    harness.connectAs(1);
    Varnok::DeviceManagerTestAccess::setOutputExtensions(*dm, true);
    // Zero-initialised, with four entries set and all the others left at zero.
    Varnok::QX_DATA_CONFIG_LIST ioList{};
    ioList.entries[12] = 9;
    ioList.entries[13] = 10;
    ioList.entries[27] = 8;
    ioList.entries[30] = 2;
    cache.comBaud = 9;
    frame->onCommand(QStringLiteral("0183OutPut"));
    ShellHarness::waitFor([frame] { return frame->currentPage()->isQuerying(); });
    // As IO 0's answer keeps it: the page takes only that IO's list.
    Varnok::DeviceManagerTestAccess::takeIoList(*dm, ioList);
    announce(67);
    announce(65);
    // Waits until the query ends before the shot.
    ShellHarness::waitFor([frame] { return !frame->currentPage()->isQuerying(); });
    ok &= save(frameShot(frame), dir, "nmea-output-type1");
    harness.disconnect();

    // The list never answers: the rows are not known, not off.
    harness.connectAs(1);
    // No IO list is taken this time; only 65 is announced, and the wait runs until the page stops
    // querying.
    Varnok::DeviceManagerTestAccess::setOutputExtensions(*dm, true);
    frame->onCommand(QStringLiteral("0183OutPut"));
    ShellHarness::waitFor([frame] { return frame->currentPage()->isQuerying(); });
    announce(65);
    ShellHarness::waitFor([frame] { return !frame->currentPage()->isQuerying(); });
    ok &= save(frameShot(frame), dir, "nmea-output-list-unread");

    // Scale 1.0 for the static recording page.
    Varnok::setUiScale(1.0);
    cache.fileRecordStatus = 1;
    cache.fileRecordAutoOpen = 1;
    cache.elevMask = 10;
    // The minutes and the interval are copied into fileRecordParam at byte offsets 32 and 40.
    const std::uint32_t minutes = 60;
    const std::uint16_t interval = 12;
    std::memcpy(reinterpret_cast<unsigned char*>(&cache.fileRecordParam) + 32, &minutes, 4);
    std::memcpy(reinterpret_cast<unsigned char*>(&cache.fileRecordParam) + 40, &interval, 2);
    frame->onCommand(QStringLiteral("Static"));
    for (int code : {39, 40, 41}) {
        announce(code);
    }
    // The mask's value comes with its answer.
    harness.script().answer<int()>("Get_Gnss_ElevMask", [] { return 10; });
    // The answer is scripted first, so the fired flag finds the value 10 ready.
    harness.fireFromThread(Brevan2011::BVParse::MSG_NEW_CLASS_3,
                           Brevan2011::BVParse::NEW_GNSS_FLAG_ELEV_MASK);
    ShellHarness::deliver();
    ok &= save(frameShot(frame), dir, "static-recording-new");
    frame->backAction()->trigger();
    Varnok::setUiScale(0.0);
    harness.disconnect();
    // The whole cache is reset to its defaults, so the RTK scenes start from an empty cache.
    cache = Varnok::DeviceCache{};
    return ok;
}

// ---- The identity and RTK pages, filled by answers from another thread.

void scriptOldDevice(ShellHarness& h, const char* firmware, std::uint8_t start,
                     std::uint8_t port = 3, std::uint8_t hz = 5) {
    // The firmware text is copied into a string captured by value, so the answer reads its own
    // copy whenever it is called after this function returns.
    const std::string fw = firmware;
    h.script().answer<void(Varnok::DEVICE_STR&)>(
        "GetInfo_DevcInfo", [fw, start, port, hz](Varnok::DEVICE_STR& d) {
            // The record is built as a byte image the size of the struct and copied in whole;
            // every offset written must lie inside it.
            unsigned char b[sizeof(Varnok::DEVICE_STR)] = {};
            std::memcpy(b, "5802147", 7);
            std::memcpy(b + 22, "1905", 4);
            std::memcpy(b + 44, "2025-11-18", 10);
            // Only the first four bytes of the firmware text are copied, which covers texts such
            // as "8.22" and "8.14".
            std::memcpy(b + 84, fw.data(), 4);
            std::memcpy(b + 92, "G9-PN-2207", 10);
            b[74] = 1;
            b[78] = hz;
            b[89] = 15;
            b[90] = port;
            b[91] = 3;
            b[110] = start;
            b[111] = 44;
            b[112] = 1;
            std::memcpy(&d, b, sizeof d);
        });
    // Battery grade 8 and GPRS version 3.6 for every old-device scene.
    h.script().answer<int()>("Get_Battery_Grd", [] { return 8; });
    h.script().answer<double()>("GetInfo_Gprs_Version", [] { return 3.6; });
}

void scriptNewReceiver(ShellHarness& h, int mode) {
    h.script().answer<void(Varnok::QX_SYSTEM_HARDWARE_INFO_STRUCT&)>(
        "Get_System_Hardware_Info", [](Varnok::QX_SYSTEM_HARDWARE_INFO_STRUCT& hw) {
            // Each text is copied with its terminating zero: 13 bytes for the 12-character serial,
            // 10 for the 9-character part number.
            std::memcpy(hw.text1, "PG2604170033", 13);
            std::memcpy(hw.text2, "PN-9301-A", 10);
        });
    h.script().answer<void(Varnok::QX_SYSTEM_FIRMWARE_VERSION_STRUCT&)>(
        "Get_System_Firmware_Info",
        [](Varnok::QX_SYSTEM_FIRMWARE_VERSION_STRUCT& f) { std::memcpy(f.text1, "2.4.17", 7); });
    h.script().answer<int()>("Get_Battery_Grd", [] { return 11; });
    h.script().answer<int()>("Get_Gnss_ElevMask", [] { return 10; });
    h.script().answer<int()>("Get_Gnss_Pdop_Mask", [] { return 6; });
    h.script().answer<void(Varnok::QX_GNSS_DIFF_TYPE_ENUM&)>(
        "Get_Gnss_Diff_Type", [](Varnok::QX_GNSS_DIFF_TYPE_ENUM& t) {
            t = static_cast<Varnok::QX_GNSS_DIFF_TYPE_ENUM>(6);
        });
    h.script().answer<void(Varnok::QX_GNSS_BASE_SET_STRUCT&)>(
        "Get_Gnss_Base_Position", [mode](Varnok::QX_GNSS_BASE_SET_STRUCT& b) {
            // mode becomes the base record's first field; the scenes pass 3, 9 and 1.
            b = {static_cast<std::uint16_t>(mode), -0.0087266462599716, 2.0943951023931953, 48.6};
        });
    h.script().answer<void(Varnok::QX_COM_BAUD_ENUM&)>(
        "Get_Com_Baudrate",
        [](Varnok::QX_COM_BAUD_ENUM& b) { b = static_cast<Varnok::QX_COM_BAUD_ENUM>(9); });
    // next is captured by value and the lambda is mutable, so the count lives in the stored answer
    // and advances on each call.
    int next = 0;
    h.script().answer<void(Varnok::QX_DATA_CONFIG_LIST&)>(
        "Get_Gnss_Data_Configlist", [next](Varnok::QX_DATA_CONFIG_LIST& l) mutable {
            const std::uint16_t ids[] = {5, 6, 1};
            l = Varnok::QX_DATA_CONFIG_LIST{};
            // The counts cycle 5, 6, 1, then 5 again; entries[3] is 0 on the round with 6 and 5 on
            // the others.
            l.count = ids[next++ % 3];
            l.entries[3] = l.count == 6 ? 0 : 5;
        });
    h.script().answer<void(Varnok::BASE_POS_LIST_STRUCT&)>(
        "Get_Gnss_Base_Position_list", [](Varnok::BASE_POS_LIST_STRUCT& l) {
            // rad scales the first two values of each row; the third is stored as a float's bytes
            // in value.
            const double rad = 0.017453292519943295;
            l.value = 10;
            l.limit = 10;
            l.list.clear();
            const double rows[][3] = {
                {31.0833333333, 121.5, 12.5}, {-0.5, -0.25, 3.0}, {-33.8688, 151.2093, 58.25}};
            for (const auto& r : rows) {
                Varnok::BASE_POS_ENTRY e{r[0] * rad, r[1] * rad, 0};
                const float height = static_cast<float>(r[2]);
                std::memcpy(&e.value, &height, sizeof height);
                l.list.push_back(e);
            }
        });
}

bool renderRtkPages(ShellHarness& h, Varnok::FatherWidget* frame, const QString& dir) {
    bool ok = true;
    Varnok::setUiScale(1.0);  // the answers, not the timers, end each wait
    // Fires from the other thread, then delivers, so each answer is handled before the next step.
    auto answer = [&h](int category, std::uint32_t id) {
        h.fireFromThread(category, id);
        ShellHarness::deliver();
    };

    h.connectAs(0);
    // Firmware "8.22", start 1, with port 3 and rate 5 left at their defaults. Two answers come
    // before Info opens and one after.
    scriptOldDevice(h, "8.22", 1);
    answer(2, 0x80000000u);
    answer(2, 0x1000000u);
    frame->onCommand(QStringLiteral("Info"));
    answer(2, 0x40000000u);
    ok &= save(frameShot(frame), dir, "info-old-protocol");
    frame->onCommand(QStringLiteral("RTK"));
    ok &= save(frameShot(frame), dir, "rtk-old-protocol");
    h.disconnect();

    // The same device with firmware "8.14" for the older-firmware RTK scene.
    h.connectAs(0);
    scriptOldDevice(h, "8.14", 1);
    answer(2, 0x80000000u);
    frame->onCommand(QStringLiteral("RTK"));
    ok &= save(frameShot(frame), dir, "rtk-old-protocol-distance");
    h.disconnect();

    // The record does not come: the page says so at open.
    h.connectAs(0);
    // No device is scripted here, so nothing the page asks for comes back, and its own timers end
    // the read.
    frame->onCommand(QStringLiteral("RTK"));
    if (auto* rtk = frame->currentPage()) {
        if (QAction* get = keyNamed(rtk, "Get")) {
            get->trigger();
        }
        ShellHarness::deliver();
        varnok_test::fireOwnTimers(rtk);
    }
    ShellHarness::deliver();
    // Cleared after the time-out, so the refusal scenes later start from an empty list.
    h.prompts.shown.clear();
    ok &= save(frameShot(frame), dir, "rtk-old-protocol-not-read");
    h.disconnect();

    // A transmit port and a rate no item carries.
    h.connectAs(0);
    // Start 2, port 7 and rate 10.
    scriptOldDevice(h, "8.22", 2, 7, 10);
    answer(2, 0x80000000u);
    frame->onCommand(QStringLiteral("RTK"));
    ok &= save(frameShot(frame), dir, "rtk-old-protocol-unlisted");
    keepStrip(frame, "comboBox_sendPort", QStringLiteral("RTK: a port and a rate no item carries"));
    h.disconnect();

    h.connectAs(1);
    // New protocol with base mode 3.
    scriptNewReceiver(h, 3);
    frame->onCommand(QStringLiteral("Info"));
    answer(4, 0x1u | 0x2u | 0x4u);
    ok &= save(frameShot(frame), dir, "info-new-protocol");
    frame->onCommand(QStringLiteral("RTK"));
    // Three answers fired without delivery are queued, then the remaining answers come with
    // delivery.
    for (int i = 0; i < 3; ++i) {
        h.fireFromThread(3, 0x40000u);
    }
    answer(3, 0x1u | 0x2u | 0x4u | 0x8u);
    answer(4, 0x80u);
    ok &= save(frameShot(frame), dir, "rtk-new-protocol-manual-base");

    frame->onCommand(QStringLiteral("BasePosition"));
    answer(3, 0x80000u);
    ok &= save(frameShot(frame), dir, "base-position-distance");
    Varnok::Widget* base = frame->page(QStringLiteral("BasePosition"));
    // The fixed position button is clicked first, then each field is filled by its object name.
    base->findChild<QRadioButton*>(QStringLiteral("rbFixPos"))->click();
    const char* texts[][2] = {{"leBD", "-33"},    {"leBF", "52"}, {"leBM", "7.68000"},
                              {"leLD", "151"},    {"leLF", "12"}, {"leLM", "33.48000"},
                              {"leH", "58.25000"}};
    for (const auto& t : texts) {
        base->findChild<QLineEdit*>(QLatin1String(t[0]))->setText(QLatin1String(t[1]));
    }
    ok &= save(frameShot(frame), dir, "base-position-fixed");
    frame->onCommand(QStringLiteral("BasePositionList"));
    answer(3, 0x80000u);
    ok &= save(frameShot(frame), dir, "base-position-list");

    // The RTK page: an emptied line edit refused, a mode no item carries shown as read, and
    // outputs whose format was not read refused (marked on the output boxes, as the format box
    // is hidden then).
    const auto readRtk = [&](Varnok::Widget* page) {
        // Get, three queued answers, then the rest delivered: the same sequence as the first RTK
        // read.
        if (QAction* get = keyNamed(page, "Get")) {
            get->trigger();
        }
        for (int i = 0; i < 3; ++i) {
            h.fireFromThread(3, 0x40000u);
        }
        answer(3, 0x1u | 0x2u | 0x4u | 0x8u);
        answer(4, 0x80u);
    };
    const auto refuseSet = [&](Varnok::Widget* page, const char* name) {
        // Cleared so that the refusal shot reads this Set's message.
        h.prompts.shown.clear();
        if (QAction* set = keyNamed(page, "Set")) {
            set->trigger();
        }
        ok &= refusalShot(h, frame, dir, name);
    };
    frame->onCommand(QStringLiteral("RTK"));
    Varnok::Widget* rtk = frame->page(QStringLiteral("RTK"));
    readRtk(rtk);
    if (auto* mask = rtk->findChild<QLineEdit*>(QStringLiteral("leElevMask"))) {
        mask->clear();
        // The clear is emitted as a user edit, as on the wireless page, so the Set takes the field
        // as emptied by the user.
        emit mask->textEdited(QString());
    }
    refuseSet(rtk, "refusal-line-edit");
    // Re-scripted with 9 as the base record's first field, then read again.
    scriptNewReceiver(h, 9);
    readRtk(rtk);
    ok &= save(frameShot(frame), dir, "rtk-new-mode-unlisted");
    scriptNewReceiver(h, 1);
    // Set after scriptNewReceiver(h, 1), which scripts 6, so this read gets 1.
    h.script().answer<void(Varnok::QX_GNSS_DIFF_TYPE_ENUM&)>(
        "Get_Gnss_Diff_Type", [](Varnok::QX_GNSS_DIFF_TYPE_ENUM& t) {
            t = static_cast<Varnok::QX_GNSS_DIFF_TYPE_ENUM>(1);
        });
    readRtk(rtk);
    // The network output checked by the user needs the format Auto Rover hides.
    if (auto* network = rtk->findChild<QCheckBox*>(QStringLiteral("cbNetwork"))) {
        // Clicked as a user would, checking the network output.
        network->click();
    }
    refuseSet(rtk, "refusal-check-box");
    // The receiver's answer to a Set: one set refused and named alone, then a Set it does not
    // confirm (the sets after the third unanswered when its time runs out).
    if (auto* network = rtk->findChild<QCheckBox*>(QStringLiteral("cbNetwork"))) {
        // Clicked again to undo the last scene's check before the Set-answer scenes.
        network->click();
    }
    // The ids the receiver's answers carry, in the order the Set's answers come.
    const std::uint32_t rtkSets[] = {0, 0x0454, 0, 0x0103, 0x0452, 0x0451, 0x0450};
    const auto answerSets = [&](std::size_t count, std::uint32_t refusedId) {
        // For each of the first count ids, the setting response is scripted with that id, then
        // fired and delivered. With 0x0451 refused, only the sixth answer carries status 0.
        for (std::size_t i = 0; i < count && i < std::size(rtkSets); ++i) {
            const std::uint32_t id = rtkSets[i];
            // Status 0 for the refused id, 1 for every other.
            const int status = id == refusedId ? 0 : 1;
            h.script().answer<void(Varnok::QX_RESPONSE_STATUS_ENUM&, unsigned int&)>(
                "Get_Cmd_Setting_Response",
                [id, status](Varnok::QX_RESPONSE_STATUS_ENUM& st, unsigned int& i) {
                    st = static_cast<Varnok::QX_RESPONSE_STATUS_ENUM>(status);
                    i = id;
                });
            h.fireFromThread(3, 0x80000000u);
            ShellHarness::deliver();
        }
    };
    const auto runOut = [&](Varnok::Widget* page) {
        // Every active tick timer is restarted with zero interval, so it runs out at the next
        // delivery. The wait then ends once the page drops its wait cursor.
        for (QTimer* t :
             page->findChildren<QTimer*>(QString::fromLatin1(Varnok::Widget::kTickName))) {
            if (t->isActive()) {
                t->start(0);
            }
        }
        ShellHarness::waitFor([&] { return !page->holdsWaitCursor(); });
        ShellHarness::deliver();
    };
    readRtk(rtk);
    h.prompts.shown.clear();
    if (QAction* set = keyNamed(rtk, "Set")) {
        set->trigger();
        ShellHarness::deliver();
    }
    // All seven answered, one refused.
    answerSets(std::size(rtkSets), 0x0451);
    runOut(rtk);
    ok &= refusalShot(h, frame, dir, "set-refused-one");
    h.prompts.shown.clear();
    if (QAction* set = keyNamed(rtk, "Set")) {
        set->trigger();
        ShellHarness::deliver();
    }
    // Three of the seven answered; runOut then ends the wait for the rest.
    answerSets(3, 0);
    runOut(rtk);
    ok &= refusalShot(h, frame, dir, "set-not-confirmed");
    h.disconnect();
    Varnok::setUiScale(0.0);
    return ok;
}

// ---- The connection page and the channel 0 tool window.
void chooseData(QComboBox* box, const QVariant& data) {
    // No change when no item carries the data, so the box keeps its earlier choice.
    const int i = box->findData(data);
    if (i >= 0) {
        box->setCurrentIndex(i);
    }
}

bool renderConnectPages(ShellHarness& harness, const QString& dir) {
    bool ok = true;
    // A new set of connection scenes starts from no connection.
    harness.disconnect();
    // Remembered receivers, and a methods file that offers "Server" to a station device.
    BtBindingsConfig(Varnok::LogicContext::btBindingsPath())
        .save({QStringLiteral("1234"), QStringLiteral("R2-0917")},
              {0x25b0a1c2dULL, 0x00a0c3f01122ULL});
    // Three device types, each with its methods and their ids; only the second offers "Server".
    varnok_test::writeConnectMethods(
        Varnok::LogicContext::connectMethodsPath(),
        {{"Pocket GNSS", 1, {{"Port", 0}, {"ZOR BT", 1}, {"Sys. BT", 101}, {"WIFI", 2}}},
         {"D38K Series", 3, {{"Port", 0}, {"ZOR BT", 1}, {"Server", 102}}},
         {"Survey RTK", 0, {{"Port", 0}, {"ZOR BT", 1}, {"Sys. BT", 101}}}});
    // Bluetooth as BlueZ would answer: two paired receivers and a phone; pairing asks a PIN.
    auto bluetooth = std::make_shared<varnok_test::FakeBluetoothBackend::State>();
    // One Result is reused for three entries; each push_back stores a copy of it.
    varnok_test::FakeBluetoothBackend::Result paired;
    paired.name = "GNSS-1234";
    paired.address = 0x25b0a1c2dULL;
    bluetooth->paired.push_back(paired);
    paired.name = "Phone";
    paired.address = 0x112233445566ULL;
    bluetooth->paired.push_back(paired);
    paired.name = "GNSS-R2-0917";
    paired.address = 0x00a0c3f01122ULL;
    bluetooth->paired.push_back(paired);
    bluetooth->pairAsksPin = true;
    bluetooth->pinName = "GNSS-1234";
    // Every Bluetooth object the factory makes shares this one state.
    Varnok::Connect::setBluetoothFactory([bluetooth] {
        return std::make_unique<Brevan2011::BVComm::Bluetooth>(
            std::make_unique<varnok_test::FakeBluetoothBackend>(bluetooth));
    });
    // A number the user's map leads to a device of its own, listed with where it leads.
    Varnok::applyComPortMap(QStringLiteral("4=/dev/ttyUSB3"));
    // A new frame at the frame's size.
    Varnok::FatherWidget* frame = harness.makeFrame();
    frame->resize(kWidth, kHeight);
    frame->onCommand(QStringLiteral("Connection"));
    auto* page = qobject_cast<Varnok::Connect*>(frame->page(QStringLiteral("Connection")));
    if (page == nullptr) {
        return false;
    }
    Ui::Connect* ui = page->form();
    // Device 0, method 0, and port 4, the number the map leads to a device.
    chooseData(ui->cbDeviceType, 0);
    chooseData(ui->comboBox_connect, 0);
    chooseData(ui->comboBox_port, 4);
    ok &= save(frameShot(frame), dir, "connect-port");
    chooseData(ui->comboBox_connect, 1);
    // A Bluetooth receiver is bound to a free number, as the guide asks.
    chooseData(ui->comboBox_port, 3);
    // activate after the method changes, so the page lists what that method offers.
    page->activate();
    ok &= save(frameShot(frame), dir, "connect-zor-bt");
    // The receiver asks for its PIN while it is paired.
    // The pairing's progress box comes first; the PIN box is asked over it.
    ui->listWidget->setCurrentRow(1);
    bool pinShown = false;
    // Each dialog the prompts would show comes here. Only the one named BluetoothPinDialog is
    // shot; every dialog is answered Rejected.
    const auto shootPin = [&](QDialog* d) {
        if (d->objectName() == QLatin1String("BluetoothPinDialog")) {
            pinShown = true;
            ok &= save(dialogShot(frame, d), dir, "connect-bt-pin");
        }
        return int(QDialog::Rejected);
    };
    // Registered twice: the pairing's progress box comes first, then the PIN box.
    harness.prompts.answerNextDialog(shootPin);
    harness.prompts.answerNextDialog(shootPin);
    page->connectAction()->trigger();
    // A wait that runs out, or a PIN box never seen, makes the scene fail.
    if (!ShellHarness::waitFor([page] { return !page->isPairing(); }) || !pinShown) {
        std::fprintf(stderr, "connect-bt-pin: no PIN was asked\n");
        ok = false;
    }
    chooseData(ui->comboBox_connect, 101);
    page->activate();
    ok &= save(frameShot(frame), dir, "connect-sys-bt");
    // Device type 3 with method 102, the one that offers a server.
    chooseData(ui->cbDeviceType, 3);
    chooseData(ui->comboBox_connect, 102);
    ui->cbServer->setEditText(QStringLiteral("BS01"));
    ui->leIP->setText(QStringLiteral("192.168.1.20"));
    ui->lePort->setText(QStringLiteral("2101"));
    ok &= save(frameShot(frame), dir, "connect-server");
    // A station name a file cannot carry is refused, the editable box marked.
    ui->cbServer->setEditText(QStringLiteral("BS<01"));
    ui->leIP->setText(QStringLiteral("192.168.1.20"));
    ui->lePort->setText(QStringLiteral("2101"));
    harness.prompts.shown.clear();
    page->connectAction()->trigger();
    ok &= refusalShot(harness, frame, dir, "refusal-editable-combo-box");
    // The factory is cleared once the Bluetooth scenes are done.
    Varnok::Connect::setBluetoothFactory({});

    // A top-level tool window of its own, sized to the frame, so its picture meets the same size
    // check.
    Varnok::Channel0EnableEditor editor;
    editor.resize(kWidth, kHeight);
    editor.show();
    Ui::Channel0EnableEditorClass* e = editor.form();
    e->lblSN->setText(QStringLiteral("1905R21234"));
    e->lblPN->setText(QStringLiteral("PN-0042"));
    e->lblFWVersion->setText(QStringLiteral("8.20"));
    e->lblChannel0Editable->setText(QStringLiteral("Yes"));
    e->gbChannel0->setEnabled(true);
    e->rbDisable->setChecked(true);
    ShellHarness::deliver();
    // Shot with the editor itself as root, so its widgets are the ones observed.
    ok &= save(Shot{editor.grab(), &editor, nullptr, QRect()}, dir, "channel0-editor");
    return ok;
}

// ---- Source-table fetch: the method dialog over the GPRS panel of a receiver that can fetch.
bool renderSourceFetch(ShellHarness& harness, Varnok::FatherWidget* frame, const QString& dir) {
    using namespace Varnok;
    Varnok::setUiScale(1.0);
    varnok_test::OldReceiver rx(harness);
    frame->onCommand(QStringLiteral("DataLink"));
    WirelessInfo w{};
    // The four address bytes are copied into server.address as they stand.
    const unsigned char address[] = {192, 168, 1, 20};
    std::memcpy(&w.server.address, address, 4);
    w.port = 2101;
    w.protocol = 1;
    w.loginFlag = 1;
    // Capabilities with bits 16 and 17, and the same protocol word as the GPRS scene.
    const std::uint32_t caps = (1u << 16) | (1u << 17);
    const std::uint32_t protocols = 7u << 16;
    std::memcpy(w.capability, &caps, 4);
    std::memcpy(w.capability + 4, &protocols, 4);
    cors_info cors{};
    std::memcpy(cors.mountPoint, "RTCM32", 6);
    rx.mode(0, 0);
    rx.wireless(w);
    rx.cors(cors);
    rx.loginMode(1);
    bool ok = true;
    {
        // Scoped, so the dialog is destroyed only after its shot is saved.
        Varnok::SelectGetSourceMethod dialog(frame);
        ok &= save(dialogShot(frame, &dialog), dir, "get-source-method");
    }
    frame->close();
    ShellHarness::deliver();
    Varnok::setUiScale(0.0);
    return ok;
}

int render(const QString& dir) {
    // Creates the folder, and any parents it needs, when it does not exist.
    QDir().mkpath(dir);
    bool ok = true;
    // A fixed list of serial devices for every page, so that the pictures are the same on every
    // machine: the machine's own devices, and their plugging, stay out.
    Varnok::SerialPorts::setSource([] {
        return QList<Varnok::SerialDevice>{
            {QStringLiteral("/dev/ttyUSB0"),
             QStringLiteral("/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A1B2C3-if00-port0"),
             QStringLiteral("FTDI FT232R USB UART"), QStringLiteral("A1B2C3")},
            {QStringLiteral("/dev/ttyACM0"),
             QStringLiteral("/dev/serial/by-id/usb-u-blox_GNSS_receiver-if00"),
             QStringLiteral("u-blox GNSS receiver"), QString()}};
    });
    // The factory hands back no monitor.
    Varnok::SerialPortWatch::setMonitorFactory([] { return nullptr; });
    ShellHarness harness;
    // 480 × 640 for every frame scene.
    Varnok::FatherWidget* frame = harness.makeFrame();
    frame->resize(kWidth, kHeight);
    ok &= save(frameShot(frame), dir, "menu-disconnected");

    // One connection each for types 1 and 2, with the menu activated before the shot.
    for (int type : {1, 2}) {
        harness.connectAs(type);
        frame->menu()->activate();
        ok &= save(frameShot(frame), dir, type == 1 ? "menu-type1" : "menu-type2");
        harness.disconnect();
    }

    harness.connectAs(5);
    {
        // Each dialog is scoped, so it is destroyed after its shot, and the next one starts fresh.
        Varnok::CloseAppDialog dialog(frame);
        ok &= save(dialogShot(frame, &dialog), dir, "exit-dialog");
    }
    {
        Varnok::LoginDialog dialog(frame);
        ok &= save(dialogShot(frame, &dialog), dir, "login-mode0");
    }
    {
        // A stored password and the logged-in state, then pbLogin clicked, give the
        // password-changing view.
        Varnok::PasswordStore::instance().write(QStringLiteral("secret1"));
        Varnok::PasswordStore::instance().setLoggedIn(true);
        Varnok::LoginDialog dialog(frame);
        dialog.findChild<QPushButton*>(QStringLiteral("pbLogin"))->click();
        ok &= save(dialogShot(frame, &dialog), dir, "login-mode2");
    }
    frame->onCommand(QStringLiteral("DataMonitor"));
    ok &= save(frameShot(frame), dir, "data-monitor");
    // The frame is closed, with delivery, between groups, so the next one opens its page anew.
    frame->close();
    ShellHarness::deliver();
    // Each group joins ok but runs whatever the earlier ones returned, so one failure still leaves
    // the other pictures.
    ok &= renderDataLinkPages(harness, frame, dir);
    harness.disconnect();
    ok &= serverScenes(frame, dir);
    ok &= wirelessScenes(harness, frame, dir);
    ok &= renderRadioChannelPages(harness, frame, dir);
    ok &= renderRadioChannelUnlistedUse(harness, frame, dir);
    ok &= renderRadioChannelHalfReadUses(harness, frame, dir);
    ok &= renderRadioChannelUnknownStep(harness, frame, dir);
    ok &= renderDataLinkUnknownType(harness, frame, dir);
    ok &= renderDataLinkPartAnswered(harness, frame, dir);
    ok &= surveyScenes(harness, frame, dir);
    harness.disconnect();
    ok &= renderRtkPages(harness, frame, dir);
    ok &= renderSourceFetch(harness, frame, dir);
    ok &= renderNewDataLinkPages(harness, frame, dir);
    // Runs after the three groups that keep strips, so the picture reads Static, RTK, then UHF
    // radio from the top.
    ok &= saveKeptStrips(dir);
    // Last: the connection scenes make a frame of their own, which deletes this one.
    ok &= renderConnectPages(harness, dir);
    // Written after every save, so it holds every scene's record. A failed open or write fails the
    // run.
    QFile seen(dir + QStringLiteral("/subjects.json"));
    if (!seen.open(QIODevice::WriteOnly) || seen.write(QJsonDocument(g_seen).toJson()) < 0) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(seen.fileName()));
        ok = false;
    }
    // Exit 0 only when every scene was saved and the record was written.
    return ok ? 0 : 1;
}

// A null rectangle unless the array has four entries. QRect::contains is false for a null
// rectangle, so an absent rect reads as outside the frame.
QRect rectOf(const QJsonValue& v) {
    const QJsonArray a = v.toArray();
    return a.size() == 4 ? QRect(a[0].toInt(), a[1].toInt(), a[2].toInt(), a[3].toInt()) : QRect();
}

// Red as a mark paints it, in the picture itself (a dialog's darkening aside); a check box's
// mark fills its small box only.
constexpr int kMarkPixels = 60;

// A pixel counts when red is at least 100 and beats the larger of green and blue by 60 or more.
// (200, 80, 80) counts; (200, 150, 60) and (90, 0, 0) do not. kMarkPixels is 60 such pixels,
// inside the rectangle clipped to the image.
int redPixels(const QImage& image, const QRect& r) {
    int n = 0;
    const QRect in = r.intersected(image.rect());
    for (int y = in.top(); y <= in.bottom(); ++y) {
        for (int x = in.left(); x <= in.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            n += c.red() >= 100 && c.red() - qMax(c.green(), c.blue()) >= 60 ? 1 : 0;
        }
    }
    return n;
}

// The faults of one picture against its scene's subject; empty when it shows what it names.
QStringList subjectFaults(const Scene& scene, const QImage& image, const QJsonObject& seen) {
    // The frame is 0, 0, 480 × 640. Every rectangle is tested against it, including a dialog's
    // child, whose rectangle already carries the dialog's offset.
    QStringList faults;
    const QRect frame(0, 0, kWidth, kHeight);
    // The widget tests run in a chain, so only the first that fails is reported for a picture.
    if (scene.widget != nullptr) {
        const QJsonObject w = seen.value(QStringLiteral("widget")).toObject();
        const QRect r = rectOf(w.value(QStringLiteral("rect")));
        if (!w.value(QStringLiteral("found")).toBool()) {
            faults << QStringLiteral("%1 is not there").arg(QLatin1String(scene.widget));
        } else if (!w.value(QStringLiteral("visible")).toBool()) {
            faults << QStringLiteral("%1 is hidden").arg(QLatin1String(scene.widget));
        } else if (!w.value(QStringLiteral("whole")).toBool() || !frame.contains(r)) {
            faults << QStringLiteral("%1 is not wholly on screen").arg(QLatin1String(scene.widget));
        } else if (scene.marked && (!w.value(QStringLiteral("marked")).toBool() ||
                                    redPixels(image, r) < kMarkPixels)) {
            // Reported with every name the record lists as marked, so the log shows what was red
            // instead.
            faults << QStringLiteral("%1 is not marked (marked: %2)")
                          .arg(QLatin1String(scene.widget), seen.value(QStringLiteral("marked"))
                                                                .toVariant()
                                                                .toStringList()
                                                                .join(QLatin1Char(' ')));
        } else if (scene.kept && (!w.value(QStringLiteral("kept")).toBool() ||
                                  redPixels(image, r) >= kMarkPixels)) {
            // Kept needs the calm mark and fewer than 60 red pixels inside the widget.
            faults << QStringLiteral("%1 is not marked as kept as read, or shows red")
                          .arg(QLatin1String(scene.widget));
        } else if (scene.off && w.value(QStringLiteral("enabled")).toBool()) {
            // Off needs the widget disabled and its Disabled Base hatched; each is reported on its
            // own.
            faults << QStringLiteral("%1 is not off").arg(QLatin1String(scene.widget));
        } else if (scene.off && !w.value(QStringLiteral("hatched")).toBool()) {
            faults << QStringLiteral("%1 is off but its mark is not hatched")
                          .arg(QLatin1String(scene.widget));
        }
    }
    if (scene.dialog != nullptr) {
        const QJsonObject d = seen.value(QStringLiteral("dialog")).toObject();
        const QString want = QLatin1String(scene.dialog);
        const QString name = d.value(QStringLiteral("name")).toString();
        const QString cls = d.value(QStringLiteral("class")).toString();
        const QString texts = d.value(QStringLiteral("texts")).toString();
        const QRect r = rectOf(d.value(QStringLiteral("rect")));
        // An empty record means no dialog was rendered.
        if (d.isEmpty()) {
            faults << QStringLiteral("no dialog is rendered, not %1").arg(want);
        } else if (name != want && cls != want) {
            // The wanted text may be the dialog's object name or its class name.
            faults << QStringLiteral("the dialog rendered is %1 (%2), not %3")
                          .arg(name.isEmpty() ? QStringLiteral("unnamed") : name, cls, want);
        } else if (scene.says != nullptr && !texts.contains(QLatin1String(scene.says))) {
            faults << QStringLiteral("the dialog does not say \"%1\": %2")
                          .arg(QLatin1String(scene.says),
                               QString(texts).replace(QLatin1Char('\n'), QLatin1Char('|')));
        }
        // Tested apart from the name chain, so a wrong dialog lying outside the frame reports
        // both.
        if (!d.isEmpty() && !frame.contains(r)) {
            faults << QStringLiteral("the dialog lies outside the frame: %1,%2 %3x%4")
                          .arg(r.x())
                          .arg(r.y())
                          .arg(r.width())
                          .arg(r.height());
        }
    }
    return faults;
}

int check(const QString& dir) {
    // Only regular files ending ".png", from that folder alone.
    const QStringList files = QDir(dir).entryList({QStringLiteral("*.png")}, QDir::Files);
    if (files.isEmpty()) {
        std::fprintf(stderr, "no screenshots in %s\n", qPrintable(dir));
        return 1;
    }
    QFile seenFile(dir + QStringLiteral("/subjects.json"));
    // An unopenable or unparsable record reads as empty and ends the check with 1.
    const QJsonObject seen = seenFile.open(QIODevice::ReadOnly)
                                 ? QJsonDocument::fromJson(seenFile.readAll()).object()
                                 : QJsonObject();
    if (seen.isEmpty()) {
        std::fprintf(stderr, "%s: no record of what the pictures hold\n",
                     qPrintable(seenFile.fileName()));
        return 1;
    }
    int bad = 0;
    // Every fault goes to stderr and adds to the count.
    const auto fault = [&bad](const QString& file, const QString& what) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(file), qPrintable(what));
        ++bad;
    };
    // Each scene in the table must have its file.
    for (const Scene& scene : kScenes) {
        if (!files.contains(QLatin1String(scene.name) + QStringLiteral(".png"))) {
            fault(QLatin1String(scene.name), QStringLiteral("not rendered"));
        }
    }
    for (const QString& f : files) {
        // chopped(4) removes ".png" to give the scene's name.
        const QString name = f.chopped(4);
        const Scene* scene = sceneNamed(name);
        if (scene == nullptr) {
            fault(f, QStringLiteral("no scene names it"));
            continue;
        }
        const QImage image(dir + QLatin1Char('/') + f);
        // A picture of another size is not tested further.
        if (image.size() != QSize(kWidth, kHeight)) {
            fault(f, QStringLiteral("%1x%2, not %3x%4")
                         .arg(image.width())
                         .arg(image.height())
                         .arg(kWidth)
                         .arg(kHeight));
            continue;
        }
        // The scan stops at the first pixel that differs from the top-left one.
        const QRgb first = image.pixel(0, 0);
        bool flat = true;
        for (int y = 0; y < image.height() && flat; ++y) {
            for (int x = 0; x < image.width() && flat; ++x) {
                flat = image.pixel(x, y) == first;
            }
        }
        if (flat) {
            fault(f, QStringLiteral("one flat colour"));
        }
        // A picture without a record is not tested further.
        if (!seen.contains(name)) {
            fault(f, QStringLiteral("not recorded when rendered"));
            continue;
        }
        // Each subject fault is reported with the scene's caption in quotes.
        for (const QString& what : subjectFaults(*scene, image, seen.value(name).toObject())) {
            fault(f, QStringLiteral("%1 (\"%2\")").arg(what, QLatin1String(scene->caption)));
        }
    }
    // Exit 1 when any fault was found, counting every kind reported above.
    std::printf("%d screenshots checked, %d faults\n", static_cast<int>(files.size()), bad);
    return bad == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    // The offscreen screen of an X server with no window manager (Xvfb's 1280 x 1024), the
    // frame at its corner: a dialog only the program places, and a message box sized by the
    // screen, must still lie inside the frame.
    QTemporaryFile screen;
    // qEnvironmentVariable returns the default when the variable is unset, so both unset and
    // "offscreen" get the config file; any other platform is left as set.
    if (qEnvironmentVariable("QT_QPA_PLATFORM", QStringLiteral("offscreen")) ==
            QLatin1String("offscreen") &&
        screen.open()) {
        // One 1280 × 1024 screen at 96 DPI and a device pixel ratio of 1, so sizes and places are
        // the same from run to run.
        screen.write(R"({"screens": [{"name": "Xvfb", "x": 0, "y": 0, "width": 1280,
                          "height": 1024, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
        screen.flush();
        // The temporary file stays open in main's scope, so it exists while the application reads
        // it.
        qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + screen.fileName().toLocal8Bit());
    }
    // The application is made after the platform variable is set, then the pages are registered,
    // in both modes.
    Varnok::Application* app = ShellHarness::application();
    (void)app;
    Varnok::registerPages();
    // Exactly "--check" and a folder; one argument alone renders into that folder.
    if (argc == 3 && QLatin1String(argv[1]) == QLatin1String("--check")) {
        return check(QString::fromLocal8Bit(argv[2]));
    }
    // Any other count of arguments prints the usage and exits 2.
    if (argc != 2) {
        std::fprintf(stderr, "usage: varnok_screenshots <dir> | --check <dir>\n");
        return 2;
    }
    return render(QString::fromLocal8Bit(argv[1]));
}

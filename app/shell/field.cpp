/*
 * Tracks, for each field of a receiver page, where its value came from, and keeps the editor and
 * its marks in step with that. report() records a value read from the receiver and shows it under
 * a signal blocker, while the editor's user-only signals, connected in attach(), call edit(). The
 * resulting provenance decides writeValue(), refusal() and the mark: red for a read that would be
 * refused, a tint with a tooltip for one kept as read. The free functions give combo boxes items
 * for codes no list carries and build the texts shown to the user.
 */
#include "field.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QDoubleValidator>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPalette>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStyle>

#include <limits>

#include "logic_context.h"
#include "widget.h"

namespace Varnok {

namespace {

// Translates under the given context, so the strings below are looked up under "Field" or
// "LinkFields".
QString text(const char* context, const char* source) {
    return QCoreApplication::translate(context, source);
}

// A box whose value was not read is partly checked: off would claim the receiver said off.
void showUnknown(QCheckBox* box) {
    box->setTristate(true);
    box->setCheckState(Qt::PartiallyChecked);
}

}  // namespace

FieldBase::FieldBase(FieldMeta meta) : meta_(std::move(meta)) {}

FieldBase::~FieldBase() = default;

// Each limit is optional and a missing one refuses nothing: min 0 with no max rejects -1 and
// accepts any large value.
bool FieldBase::outsideLimits(double value) const {
    return (meta_.min && value < *meta_.min) || (meta_.max && value > *meta_.max);
}

// Refused wins over kept-as-read; otherwise a kept value is tinted, and anything else is set back
// to plain, clearing earlier red or tint.
void FieldBase::mark(bool wrong) const {
    if (!editor_) {
        return;
    }
    if (wrong) {
        markWidget(editor_, Mark::Refused);
    } else if (keptAsRead()) {
        markWidget(editor_, Mark::KeptAsRead, keptTip());
    } else {
        markWidget(editor_, Mark::Plain);
    }
}

// A combo showing an offered read item counts as kept whatever the policy, even after the user
// re-chose that item as an edit; otherwise only a cut or unshowable read under KeepAsRead counts.
bool FieldBase::keptAsRead() const {
    if (provenance_ == Provenance::Unread) {
        return false;
    }
    if (kind_ == EditorKind::ComboBox && editor_ &&
        showsReadItem(static_cast<const QComboBox*>(editor_.data()))) {
        return true;
    }
    return (provenance_ == Provenance::ReadCut || provenance_ == Provenance::ReadUnshowable) &&
           meta_.whenUnshowable == WhenUnshowable::KeepAsRead;
}

QString FieldBase::keptTip() const {
    // A combo item's own tooltip, as set by offerReadItem, is preferred over the generic text.
    if (kind_ == EditorKind::ComboBox && editor_) {
        const auto* box = static_cast<const QComboBox*>(editor_.data());
        const QString tip = box->currentData(Qt::ToolTipRole).toString();
        if (!tip.isEmpty()) {
            return tip;
        }
    }
    return text("Field",
                "%1: the receiver reports a value this box cannot show whole. It goes "
                "back as read unless you change it.")
        .arg(meta_.label);
}

// True only for a cut or unshowable read whose policy is Refuse; this is what turns a read red.
bool FieldBase::wouldRefuseAsRead() const {
    return (provenance_ == Provenance::ReadCut || provenance_ == Provenance::ReadUnshowable) &&
           meta_.whenUnshowable == WhenUnshowable::Refuse;
}

void FieldBase::report(const QVariant& value, int sentLength) {
    // Any edit is forgotten and the state starts at Read; the editor checks below may lower it to
    // ReadCut or ReadUnshowable. Example: maxLength 8 and a 10-character reply give ReadCut.
    read_ = value;
    readText_.clear();
    edited_ = QVariant();
    editedText_.clear();
    sentLength_ = sentLength;
    provenance_ = Provenance::Read;
    // A value kept without an editor (a record) is cut when sent longer than the field holds.
    if (kind_ == EditorKind::None && meta_.maxLength > 0 && sentLength > meta_.maxLength) {
        provenance_ = Provenance::ReadCut;
    }
    if (editor_) {
        // The blocker keeps setText, setCurrentIndex and setValue from reaching the hooks attach()
        // connected, so a report never counts as an edit.
        const QSignalBlocker block(editor_);
        switch (kind_) {
            case EditorKind::LineEdit: {
                auto* e = static_cast<QLineEdit*>(editor_.data());
                const QString shown = display(value);
                const int room = meta_.maxLength;
                // Either the shown text or the length the receiver sent exceeding the room makes
                // the value cut.
                if (room > 0 && (shown.size() > room || sentLength > room)) {
                    provenance_ = Provenance::ReadCut;
                }
                e->setText(shown);
                break;
            }
            case EditorKind::ComboBox: {
                auto* e = static_cast<QComboBox*>(editor_.data());
                const int index = e->findData(value);
                // A code not in the list gives index -1, an empty box and an unshowable value;
                // read_ still holds the code.
                e->setCurrentIndex(index);
                if (index < 0) {
                    provenance_ = Provenance::ReadUnshowable;
                }
                break;
            }
            case EditorKind::CheckBox: {
                // A box a page showed as unknown (partly checked) has two states again.
                auto* e = static_cast<QCheckBox*>(editor_.data());
                e->setTristate(false);
                e->setChecked(value.toBool());
                break;
            }
            case EditorKind::SpinBox: {
                auto* e = static_cast<QSpinBox*>(editor_.data());
                const int v = value.toInt();
                // setValue clamps, so the box may show its nearest limit while read_ keeps the
                // reported number.
                if (v < e->minimum() || v > e->maximum()) {
                    provenance_ = Provenance::ReadUnshowable;
                }
                e->setValue(v);
                break;
            }
            case EditorKind::DoubleSpinBox: {
                auto* e = static_cast<QDoubleSpinBox*>(editor_.data());
                const double v = value.toDouble();
                // The spin box would clamp it: kept whole here, shown as the box can.
                if (v < e->minimum() || v > e->maximum()) {
                    provenance_ = Provenance::ReadUnshowable;
                }
                e->setValue(v);
                break;
            }
            case EditorKind::None:
                break;
        }
    }
    // While a query is filling the fields the red is held back; fillByQuery(false) applies it
    // afterwards.
    mark(wouldRefuseAsRead() && !filling_);
}

void FieldBase::fillByQuery(bool on) {
    const bool was = filling_;
    filling_ = on;
    // Only the switch from filling to not filling marks; turning filling on changes no mark.
    if (was && !on && wouldRefuseAsRead()) {
        mark(true);
    }
}

void FieldBase::edit(const QVariant& value, const QString& shown) {
    provenance_ = Provenance::Edited;
    // Each edit takes the next value of editClock_ as its stamp.
    editedAt_ = ++editClock_;
    edited_ = value;
    editedText_ = shown;
    // An invalid value means the text did not parse: writeValue() then gives nothing and refusal()
    // gives Invalid.
    editedParsed_ = value.isValid();
    mark(false);
}

std::optional<QVariant> FieldBase::writeValue() const {
    // Unread fields and unparsed edits write nothing, an edit writes the edited value, and each
    // read state, cut or unshowable included, writes the value as read.
    switch (provenance_) {
        case Provenance::Unread:
            return std::nullopt;
        case Provenance::Edited:
            if (!editedParsed_) {
                return std::nullopt;
            }
            return edited_;
        default:
            return read_;
    }
}

std::optional<QVariant> FieldBase::readValue() const {
    if (!read_.isValid()) {
        return std::nullopt;
    }
    return read_;
}

QString FieldBase::rangeText() const {
    std::optional<double> lowest = meta_.min;
    std::optional<double> highest = meta_.max;
    // The spin box's own range is preferred over the meta limits, being what the user can set;
    // numbers print with up to 12 significant digits plus the unit, e.g. min 0, max 100 and unit
    // "%" give "0% to 100%".
    if (editor_ && kind_ == EditorKind::SpinBox) {
        lowest = static_cast<QSpinBox*>(editor_.data())->minimum();
        highest = static_cast<QSpinBox*>(editor_.data())->maximum();
    } else if (editor_ && kind_ == EditorKind::DoubleSpinBox) {
        lowest = static_cast<QDoubleSpinBox*>(editor_.data())->minimum();
        highest = static_cast<QDoubleSpinBox*>(editor_.data())->maximum();
    }
    const auto number = [this](double v) { return QString::number(v, 'g', 12) + meta_.unit; };
    const QString range = lowest && highest
                              ? text("Field", "%1 to %2").arg(number(*lowest), number(*highest))
                              : QString();
    // An unshowable read names the reported value itself, so the user sees what the receiver sent,
    // not only the range.
    if (provenance_ == Provenance::ReadUnshowable) {
        const QString reported = readText_.isEmpty() ? read_.toString() + meta_.unit : readText_;
        return range.isEmpty()
                   ? text("Field", "%1: the receiver reports %2, which is out of range.")
                         .arg(meta_.label, reported)
                   : text("Field", "%1: the receiver reports %2, outside %3.")
                         .arg(meta_.label, reported, range);
    }
    return range.isEmpty() ? text("Field", "%1 is out of range.").arg(meta_.label)
                           : text("Field", "%1 is out of range: %2.").arg(meta_.label, range);
}

Refusal FieldBase::because(Refusal::Kind kind) const {
    const QString& name = meta_.label;
    // Each refusal carries a short title and a line naming the field; Cut, Unshowable and Unread
    // use one line for both.
    switch (kind) {
        case Refusal::Empty: {
            const char* line = kind_ == EditorKind::ComboBox   ? "%1: nothing is chosen."
                               : kind_ == EditorKind::CheckBox ? "%1 is not set."
                                                               : "%1 is empty.";
            return Refusal{kind, text("Field", "Please enter parameters."),
                           text("Field", line).arg(name)};
        }
        case Refusal::Invalid:
            return Refusal{kind, text("Field", "Parameters invalid!"),
                           text("Field", "%1 is not valid as typed.").arg(name)};
        case Refusal::OutOfRange:
            return Refusal{kind, text("Field", "Parameters out of range."), rangeText()};
        case Refusal::Cut: {
            const QString line = text("LinkFields", "%1 is too long: at most %2 characters.")
                                     .arg(name)
                                     .arg(meta_.maxLength);
            return Refusal{kind, line, line};
        }
        case Refusal::Unshowable: {
            const QString line =
                text("Field",
                     "%1: the receiver reports %2, which no item carries. Choose "
                     "one to set it.")
                    .arg(name, readText_.isEmpty() ? read_.toString() + meta_.unit : readText_);
            return Refusal{kind, line, line};
        }
        case Refusal::Unread: {
            const char* line =
                kind_ == EditorKind::ComboBox
                    ? "%1 was not read from the receiver: choose one to write it."
                : kind_ == EditorKind::CheckBox
                    ? "%1 was not read from the receiver: check or clear it to set it."
                : emptyOffered_
                    ? "%1 was not read from the receiver: enter it, or press its clear button to "
                      "set it empty."
                    : "%1 was not read from the receiver: enter it to set it.";
            const QString named = text("Field", line).arg(name);
            return Refusal{kind, named, named};
        }
    }
    return Refusal{kind, QString(), QString()};
}

std::optional<Refusal> FieldBase::refusal() const {
    // Read states are refused only under the Refuse policy, an unread field only when required;
    // edits go on to the checks below.
    switch (provenance_) {
        case Provenance::Unread:
            if (!meta_.required) {
                return std::nullopt;
            }
            return because(Refusal::Unread);
        case Provenance::Read:
            return std::nullopt;
        case Provenance::ReadCut:
            if (meta_.whenUnshowable == WhenUnshowable::KeepAsRead) {
                return std::nullopt;
            }
            return because(Refusal::Cut);
        case Provenance::ReadUnshowable:
            if (meta_.whenUnshowable == WhenUnshowable::KeepAsRead) {
                return std::nullopt;
            }
            // A combo lacking the code is Unshowable; any other editor's read outside its range is
            // OutOfRange.
            return because(kind_ == EditorKind::ComboBox ? Refusal::Unshowable
                                                         : Refusal::OutOfRange);
        case Provenance::Edited:
            break;
    }
    // Only typed text can be malformed: combo, check and spin box edits pass as chosen.
    if (kind_ != EditorKind::LineEdit) {
        return std::nullopt;
    }
    // Checked in order: empty, unparsed, outside the meta limits, then not Acceptable to the
    // validator.
    if (editedText_.isEmpty()) {
        return because(Refusal::Empty);
    }
    if (!editedParsed_) {
        return because(Refusal::Invalid);
    }
    // A string value is not range-checked even when it converts to a number.
    if (edited_.canConvert<double>() && edited_.typeId() != QMetaType::QString &&
        outsideLimits(edited_.toDouble())) {
        return because(Refusal::OutOfRange);
    }
    // The validator set in attach() checks the typed text again, e.g. its decimal count against
    // the meta decimals.
    if (editor_) {
        const QValidator* v = static_cast<QLineEdit*>(editor_.data())->validator();
        QString copy = editedText_;
        int pos = 0;
        if (v && v->validate(copy, pos) != QValidator::Acceptable) {
            return because(Refusal::Invalid);
        }
    }
    return std::nullopt;
}

// Forgets the reading and any edit; with clearEditor the editor is blanked under a blocker so no
// edit fires. Spin boxes keep their number, having no empty state.
void FieldBase::resetUnread(bool clearEditor) {
    provenance_ = Provenance::Unread;
    read_ = QVariant();
    edited_ = QVariant();
    editedText_.clear();
    sentLength_ = -1;
    if (clearEditor && editor_) {
        const QSignalBlocker block(editor_);
        switch (kind_) {
            case EditorKind::LineEdit:
                static_cast<QLineEdit*>(editor_.data())->clear();
                break;
            case EditorKind::ComboBox:
                static_cast<QComboBox*>(editor_.data())->setCurrentIndex(-1);
                break;
            case EditorKind::CheckBox:
                showUnknown(static_cast<QCheckBox*>(editor_.data()));
                break;
            case EditorKind::SpinBox:
            case EditorKind::DoubleSpinBox:
            case EditorKind::None:
                break;
        }
    }
    mark(false);
}

// Brings the editor back in line with the stored state after its contents changed: unread blanks
// it, a read is reported again, an edit on a combo re-selects its item.
void FieldBase::reshow() {
    switch (provenance_) {
        case Provenance::Unread:
            resetUnread(true);
            return;
        case Provenance::Edited:
            if (kind_ == EditorKind::ComboBox && editor_) {
                auto* e = static_cast<QComboBox*>(editor_.data());
                const QSignalBlocker block(e);
                const int index = e->findData(edited_);
                if (index < 0) {
                    // The user's choice is gone from the list: nothing is chosen now.
                    resetUnread(true);
                    return;
                }
                e->setCurrentIndex(index);
            }
            return;
        default:
            // Replays the stored reading and sent length, which also redoes the cut and unshowable
            // checks and the mark.
            report(read_, sentLength_);
            return;
    }
}

// The editor is enabled only when the field allows edits and its page is on; allowEdits and
// switchEditor each set one half.
void FieldBase::allowEdits(bool allowed) {
    allowed_ = allowed;
    if (editor_) {
        editor_->setEnabled(allowed_ && pageOn_);
    }
}

void FieldBase::switchEditor(bool pageOn) {
    pageOn_ = pageOn;
    if (editor_) {
        editor_->setEnabled(allowed_ && pageOn_);
    }
}

void FieldBase::attach(QLineEdit* editor) {
    kind_ = EditorKind::LineEdit;
    editor_ = editor;
    if (meta_.maxLength > 0) {
        editor->setMaxLength(meta_.maxLength);
    }
    bool isNumber = false;
    // Parsing "1" reveals whether the field holds an int or a double, so a matching validator can
    // carry the meta limits; a field without limits gets no validator.
    const QVariant probe = parse(QStringLiteral("1"), &isNumber);
    if (isNumber && probe.typeId() == QMetaType::Int && (meta_.min || meta_.max)) {
        auto* v = new QIntValidator(editor);
        // A missing limit becomes the int type's bound: max 255 alone gives the int minimum to
        // 255.
        v->setRange(meta_.min ? static_cast<int>(*meta_.min) : std::numeric_limits<int>::min(),
                    meta_.max ? static_cast<int>(*meta_.max) : std::numeric_limits<int>::max());
        editor->setValidator(v);
    } else if (isNumber && probe.typeId() == QMetaType::Double && (meta_.min || meta_.max)) {
        auto* v = new QDoubleValidator(editor);
        // The C locale takes '.' as the decimal point whatever the system locale.
        v->setLocale(QLocale::c());
        v->setNotation(QDoubleValidator::StandardNotation);
        v->setRange(meta_.min.value_or(-std::numeric_limits<double>::max()),
                    meta_.max.value_or(std::numeric_limits<double>::max()),
                    meta_.decimals >= 0 ? meta_.decimals : 1000);
        editor->setValidator(v);
    }
    // textEdited fires on user typing only, not on setText, so reports never count as edits; text
    // that does not parse is kept as an invalid edit.
    QObject::connect(editor, &QLineEdit::textEdited, editor, [this](const QString& typed) {
        bool ok = false;
        const QVariant v = parse(typed, &ok);
        edit(ok ? v : QVariant(), typed);
    });
}

// Adds a trailing clear action to a line edit once, letting the user set the field empty; repeated
// calls and other editors do nothing.
void FieldBase::offerEmpty() {
    auto* e = qobject_cast<QLineEdit*>(editor_.data());
    if (e == nullptr || emptyOffered_) {
        return;
    }
    emptyOffered_ = true;
    QAction* clear = e->addAction(e->style()->standardIcon(QStyle::SP_LineEditClearButton),
                                  QLineEdit::TrailingPosition);
    clear->setObjectName(QStringLiteral("setEmpty"));
    clear->setToolTip(text("Field", "Set it empty"));
    QObject::connect(clear, &QAction::triggered, e, [this, e] {
        // The action does nothing while the editor is disabled or read-only.
        if (!e->isEnabled() || e->isReadOnly()) {
            return;
        }
        e->clear();
        bool ok = false;
        // The empty text is parsed like typed text; refusal() still reports Empty first, since
        // editedText_ is empty.
        const QVariant v = parse(QString(), &ok);
        edit(ok ? v : QVariant(), QString());
    });
}

void FieldBase::attach(QComboBox* editor) {
    kind_ = EditorKind::ComboBox;
    editor_ = editor;
    // With meta choices the list is rebuilt from them, the code as item data, and left with
    // nothing chosen; without, the box's own items stay.
    if (!meta_.choices.isEmpty()) {
        const QSignalBlocker block(editor);
        editor->clear();
        for (const auto& [code, itemText] : meta_.choices) {
            editor->addItem(itemText, code);
        }
        editor->setCurrentIndex(-1);
    }
    // activated fires on a user choice only, so setCurrentIndex from report() does not count.
    QObject::connect(editor, &QComboBox::activated, editor, [this, editor](int index) {
        edit(editor->itemData(index), editor->itemText(index));
    });
}

void FieldBase::attach(QCheckBox* editor) {
    kind_ = EditorKind::CheckBox;
    editor_ = editor;
    if (provenance_ == Provenance::Unread) {
        const QSignalBlocker block(editor);
        showUnknown(editor);
    }
    QObject::connect(editor, &QCheckBox::clicked, editor, [this, editor](bool on) {
        // A click on a box shown as unknown takes it to checked; from then on it has two states.
        editor->setTristate(false);
        edit(on, on ? QStringLiteral("1") : QStringLiteral("0"));
    });
}

void FieldBase::attach(QSpinBox* editor) {
    kind_ = EditorKind::SpinBox;
    editor_ = editor;
    if (meta_.min || meta_.max) {
        // A missing limit keeps the box's current bound: min 10 alone on a 0 to 99 box gives 10 to
        // 99.
        editor->setRange(meta_.min ? static_cast<int>(*meta_.min) : editor->minimum(),
                         meta_.max ? static_cast<int>(*meta_.max) : editor->maximum());
    }
    // A spin box has no user-only change signal; the receiver's values arrive under a signal
    // blocker, so what is left here is the user's.
    QObject::connect(editor, &QSpinBox::valueChanged, editor,
                     [this](int v) { edit(v, QString::number(v)); });
}

void FieldBase::attach(QDoubleSpinBox* editor) {
    kind_ = EditorKind::DoubleSpinBox;
    editor_ = editor;
    if (meta_.min || meta_.max) {
        editor->setRange(meta_.min.value_or(editor->minimum()),
                         meta_.max.value_or(editor->maximum()));
    }
    // Negative meta decimals leave the box's own decimals.
    if (meta_.decimals >= 0) {
        editor->setDecimals(meta_.decimals);
    }
    // As for QSpinBox: the receiver's values arrive under a signal blocker.
    QObject::connect(editor, &QDoubleSpinBox::valueChanged, editor,
                     [this](double v) { edit(v, QString::number(v)); });
}

namespace {

// Flags an item that stands for a reported code no list carries.
constexpr int kReadItemRole = Qt::UserRole + 1;

}  // namespace

namespace {

// Dynamic properties: the mark last set, and the tooltip the widget had before a kept-as-read tint
// replaced it.
constexpr char kMarkProperty[] = "varnokMark";
constexpr char kOwnTipProperty[] = "varnokOwnToolTip";

// A soft tint, not the red of what stops a Set: nothing is wrong with the value.
QPalette keptPalette(const QWidget* widget) {
    // Starts from the application palette for the widget's class so only the three background
    // roles change; the disabled state gets the tint 4% lighter.
    QPalette palette = QApplication::palette(widget->metaObject()->className());
    const QColor tint(255, 236, 179);
    // A label shows its Window; an editor its Base or, a combo box under some styles, Button.
    for (const QPalette::ColorRole role : {QPalette::Base, QPalette::Button, QPalette::Window}) {
        palette.setBrush(QPalette::Active, role, tint);
        palette.setBrush(QPalette::Inactive, role, tint);
        palette.setBrush(QPalette::Disabled, role, tint.lighter(104));
    }
    return palette;
}

}  // namespace

// The widget's own tooltip is saved on the first kept-as-read mark only, so a repeated tint does
// not save a generated tip over it; any other mark restores it and clears the save. The mark is
// stored for markOf.
void markWidget(QWidget* widget, Mark mark, const QString& tip) {
    if (widget == nullptr) {
        return;
    }
    const QVariant own = widget->property(kOwnTipProperty);
    if (mark == Mark::KeptAsRead) {
        if (!own.isValid()) {
            widget->setProperty(kOwnTipProperty, widget->toolTip());
        }
        widget->setPalette(keptPalette(widget));
        if (qobject_cast<QLabel*>(widget) != nullptr) {
            widget->setAutoFillBackground(true);
        }
        widget->setToolTip(
            tip.isEmpty() ? text("Field", "The receiver reports this value: it goes back as read.")
                          : tip);
    } else {
        // Plain and Refused go through LogicContext's brush, 1 for refused and 0 for plain.
        LogicContext::setWidgetBrush(mark == Mark::Refused ? 1 : 0, widget);
        if (own.isValid()) {
            widget->setToolTip(own.toString());
            widget->setProperty(kOwnTipProperty, QVariant());
        }
    }
    widget->setProperty(kMarkProperty, static_cast<int>(mark));
}

QString notReadPressGet(const QString& name, const QWidget* editor, const QString& key) {
    const auto* box = qobject_cast<const QComboBox*>(editor);
    // The wording follows the editor: a non-editable combo is chosen, a check box is checked or
    // cleared, anything else is entered; the key defaults to Get.
    const char* line =
        box != nullptr && !box->isEditable()
            ? "%1 was not read from the receiver: press %2 to read it, or choose one to set it."
        : qobject_cast<const QCheckBox*>(editor) != nullptr
            ? "%1 was not read from the receiver: press %2 to read it, or check or clear it to "
              "set it."
            : "%1 was not read from the receiver: press %2 to read it, or enter it to set it.";
    return text("Field", line).arg(name, key.isEmpty() ? text("Field", "Get") : key);
}

QString notReadText(const QStringList& names, const QString& key) {
    // Names every unread field in one sentence, joined by commas.
    return text("Field",
                "Not read from the receiver: %1. Press %2 to ask again, or set them here before "
                "Set.")
        .arg(names.join(QStringLiteral(", ")), key.isEmpty() ? text("Field", "Get") : key);
}

QString neverReportedText(const QString& name) {
    return text("Field",
                "%1 is not reported by the receiver: no Get can read it; choose one to "
                "write it.")
        .arg(name);
}

Mark markOf(const QWidget* widget) {
    if (widget == nullptr) {
        return Mark::Plain;
    }
    const QVariant m = widget->property(kMarkProperty);
    // A widget never marked reads as Plain.
    return m.isValid() ? static_cast<Mark>(m.toInt()) : Mark::Plain;
}

// Appends one item for a code the box lacks, flagged with kReadItemRole and carrying its tip; a
// code already present adds nothing. The blocker keeps addItem's index changes from reaching edit
// hooks.
void offerReadItem(QComboBox* box, int code, const QString& text, const QString& tip) {
    if (box->findData(code) >= 0) {
        return;
    }
    const QSignalBlocker block(box);
    box->addItem(text, code);
    const int index = box->count() - 1;
    box->setItemData(index, true, kReadItemRole);
    box->setItemData(index, tip, Qt::ToolTipRole);
}

bool showsReadItem(const QComboBox* box) {
    return box->currentIndex() >= 0 && box->currentData(kReadItemRole).toBool();
}

void dropReadItems(QComboBox* box) {
    const QSignalBlocker block(box);
    // A box showing one shows none after, not a neighbour the receiver did not report.
    if (showsReadItem(box)) {
        box->setCurrentIndex(-1);
    }
    // Removal runs from the end so the indexes not yet visited stay valid.
    for (int i = box->count() - 1; i >= 0; --i) {
        if (box->itemData(i, kReadItemRole).toBool()) {
            box->removeItem(i);
        }
    }
}

QString reportedCodeText(int code) {
    return text("Field", "Code %1").arg(code);
}

QString reportedCodeTip(const QString& what, int code, const QString& shown) {
    const QString value =
        shown.isEmpty() ? text("Field", "%1 code %2").arg(what).arg(code) : what + u' ' + shown;
    return text("Field",
                "The receiver reports %1, which no item carries: it goes back as read unless "
                "another is chosen.")
        .arg(value);
}

QString reportedCodeBackTip(const QString& what, int code) {
    // The tip for an item that returns to the reported code, naming the code since no item carries
    // it.
    return text(
               "Field",
               "The receiver reports %1 code %2, which no item carries. Press it to go back to it.")
        .arg(what)
        .arg(code);
}

QString reportedCodeStopped(const QString& name, const QString& what, int code,
                            const QString& why) {
    // Without a field name the sentence opens on the report itself; why completes it after "and".
    return name.isEmpty()
               ? text("Field", "The receiver reports %1 code %2, which no item carries, and %3")
                     .arg(what)
                     .arg(code)
                     .arg(why)
               : text("Field", "%1: the receiver reports %2 code %3, which no item carries, and %4")
                     .arg(name, what)
                     .arg(code)
                     .arg(why);
}

void offerReportedCode(QComboBox* box, int code, const QString& what, const QString& shown) {
    // Earlier read items are dropped first, so after this call the box holds only the newest
    // reported code.
    dropReadItems(box);
    offerReadItem(box, code, shown.isEmpty() ? reportedCodeText(code) : shown,
                  reportedCodeTip(what, code, shown));
}

void showReportedCode(Field<int>& field, QComboBox* box, int code, const QString& what,
                      const QString& shown) {
    // Offers the code under the field's label unless what is given, hands it to the field, then
    // mark(false) tints it kept rather than leaving it red.
    offerReportedCode(box, code, what.isEmpty() ? field.meta().label : what, shown);
    field.setReported(code);
    field.mark(false);
}

void showReportedCode(QLabel* label, int code, const QString& what) {
    // A label has no item list: it shows "Code n" tinted, with the tip.
    label->setText(reportedCodeText(code));
    markWidget(label, Mark::KeptAsRead, reportedCodeTip(what, code));
}

void markKeptOutside(QWidget* editor, const QString& what, const QString& value,
                     const QString& range) {
    markWidget(editor, Mark::KeptAsRead,
               text("Field",
                    "The receiver reports %1 %2, outside %3: it goes back as read unless you "
                    "change it.")
                   .arg(what, value, range));
}

void markKeptRounded(QWidget* editor, const QString& what, const QString& value) {
    markWidget(editor, Mark::KeptAsRead,
               text("Field",
                    "The receiver reports %1 %2, which this box shows rounded: it goes back as "
                    "read unless you change it.")
                   .arg(what, value));
}

void FieldBinder::enlist(FieldBase& field) {
    // Registers the field with page_ through addField.
    page_->addField(&field);
}

}  // namespace Varnok

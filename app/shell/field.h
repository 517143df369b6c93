#pragma once

#include <QPointer>
#include <QString>
#include <QVariant>
#include <QVector>
#include <QWidget>

#include <cstdint>
#include <optional>
#include <type_traits>
#include <utility>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QSpinBox;

namespace Varnok {

class Widget;

// Where the value a field holds came from.
enum class Provenance {
    Unread,          // nothing read since the last query began
    Read,            // shown as the receiver reported it
    ReadCut,         // reported longer than the editor holds: shown cut, kept whole
    ReadUnshowable,  // reported a code or number the editor cannot show: kept as read
    Edited,          // set by the user in the editor
};

// What a Set does with a value the editor could not show whole.
enum class WhenUnshowable {
    Refuse,      // stops the Set, naming the field, until the user sets it
    KeepAsRead,  // writes it back as the receiver reported it
};

// One row of metadata: what the binder installs on the editor and what refusals say.
struct FieldMeta {
    explicit FieldMeta(QString name = QString()) : label(std::move(name)) {}
    FieldMeta& limits(double lowest, double highest) {
        min = lowest;
        max = highest;
        return *this;
    }
    FieldMeta& length(int characters) {
        maxLength = characters;
        return *this;
    }
    FieldMeta& choice(int code, const QString& text) {
        choices.append({code, text});
        return *this;
    }
    FieldMeta& keepAsRead() {
        whenUnshowable = WhenUnshowable::KeepAsRead;
        return *this;
    }
    FieldMeta& notRequired() {
        required = false;
        return *this;
    }
    FieldMeta& withUnit(const QString& text) {
        unit = text;
        return *this;
    }
    FieldMeta& withDecimals(int places) {
        decimals = places;
        return *this;
    }

    QString label;  // names the field in every refusal
    std::optional<double> min;
    std::optional<double> max;
    int maxLength = 0;                     // texts; 0 for no limit
    QVector<QPair<int, QString>> choices;  // combo boxes: code -> item text
    WhenUnshowable whenUnshowable = WhenUnshowable::Refuse;
    bool required = true;  // an unread field stops a Set
    QString unit;          // follows a reported value in a refusal, e.g. " Hz"
    int decimals = -1;     // numbers shown in a line edit; -1 for the shortest form
};

// Why a Set must stop, and the message that says so.
struct Refusal {
    enum Kind { Empty, Invalid, OutOfRange, Cut, Unshowable, Unread };
    Kind kind;
    // The page's own line for an empty, invalid or out-of-range value; for the other kinds
    // the line that names the field.
    QString text;
    // A line per field concerned: its name and the cause.
    QString named;
};

// The part of a field that does not depend on its value type: provenance, the editor it is
// bound to, marks and refusals. Values travel as variants inside; Field<T> types them.
class FieldBase {
public:
    explicit FieldBase(FieldMeta meta);
    virtual ~FieldBase();
    FieldBase(const FieldBase&) = delete;
    FieldBase& operator=(const FieldBase&) = delete;

    const FieldMeta& meta() const { return meta_; }
    Provenance provenance() const { return provenance_; }
    // Nothing read since the last query began, and nothing set by the user.
    bool unread() const { return provenance_ == Provenance::Unread; }
    // Shows what the receiver reported (whole, cut or as a code no item carries), not set by
    // the user since.
    bool showsRead() const {
        return provenance_ != Provenance::Unread && provenance_ != Provenance::Edited;
    }
    // Reported longer than the editor holds, and not set by the user since.
    bool readCut() const { return provenance_ == Provenance::ReadCut; }
    // Reported in a form the editor cannot show, and not set by the user since.
    bool readUnshowable() const { return provenance_ == Provenance::ReadUnshowable; }
    // Set by the user since the last read (also when what was typed does not parse).
    bool userSet() const { return provenance_ == Provenance::Edited; }
    QWidget* editor() const { return editor_; }
    // The length the receiver sent the value with (texts), or -1.
    int sentLength() const { return sentLength_; }

    // The message a Set must stop on, or none. Marks nothing.
    std::optional<Refusal> refusal() const;
    // A refusal of that kind for this field, for a page's own check of it (a frequency of 0,
    // a password too short): the kind's line and the field's name with the cause.
    Refusal because(Refusal::Kind kind) const;
    // Marks the editor as stopping a Set (true), or shows it as what it holds (false): kept as
    // read, or plain.
    void mark(bool wrong) const;
    // Shows what the receiver reported in a form that goes back as read (a code no item
    // carries, a value the editor cannot show whole, kept as read): what the calm mark says.
    bool keptAsRead() const;
    // A new query: nothing read yet. clearEditor also empties what the editor shows.
    void resetUnread(bool clearEditor);
    // Shows the value the field holds again, after its editor's items were rebuilt: a read
    // code the new items carry is read again, one they do not is kept as read and marked; an
    // edit no item carries any more is dropped (unread). Nothing read leaves no item chosen.
    void reshow();
    // The page's standing rule for this editor (a list of one item, a value the receiver
    // fixes): while false the user cannot change it, the editor stays off and a Set is not
    // stopped for it (an unread value is left out, one kept as read goes back so).
    void allowEdits(bool allowed);
    bool editsAllowed() const { return allowed_; }
    // A text that may be set empty: its line edit gets a clear button, always shown, whose
    // press is the user's edit to an empty text (else only typing and deleting would be).
    void offerEmpty();
    // How the receiver reported the value just read, where the value alone would not say it
    // (a code with its text): the refusals name this. Cleared by the next read.
    void describeRead(const QString& text) { readText_ = text; }
    // The page turns its editors on or off (the base, for the fields it switches).
    void switchEditor(bool pageOn);
    // A waiting query is filling the field (on), or is over (off): while it fills, a value the
    // editor cannot show is not marked as stopping a Set, since the page may still be building
    // the editor's items; once over, one that still would stop it is marked so.
    void fillByQuery(bool on);
    // Every edit of any field moves this clock on: a query notes it when it begins, so a late
    // answer can leave what the user set while it was out.
    static std::uint64_t editClock() { return editClock_; }
    bool editedSince(std::uint64_t clock) const {
        return provenance_ == Provenance::Edited && editedAt_ > clock;
    }

protected:
    enum class EditorKind { None, LineEdit, ComboBox, CheckBox, SpinBox, DoubleSpinBox };

    void report(const QVariant& value, int sentLength);
    void edit(const QVariant& value, const QString& text);
    std::optional<QVariant> writeValue() const;
    std::optional<QVariant> readValue() const;
    void attach(QLineEdit* editor);
    void attach(QComboBox* editor);
    void attach(QCheckBox* editor);
    void attach(QSpinBox* editor);
    void attach(QDoubleSpinBox* editor);

    // Text <-> value for line edits.
    virtual QVariant parse(const QString& text, bool* ok) const = 0;
    virtual QString display(const QVariant& value) const = 0;

private:
    friend class FieldBinder;
    bool outsideLimits(double value) const;
    // The field's name with its range, or with the reported value the range leaves out.
    QString rangeText() const;
    bool wouldRefuseAsRead() const;
    QString keptTip() const;

    FieldMeta meta_;
    Provenance provenance_ = Provenance::Unread;
    EditorKind kind_ = EditorKind::None;
    QPointer<QWidget> editor_;
    QVariant read_;
    QVariant edited_;
    QString editedText_;
    bool editedParsed_ = false;
    std::uint64_t editedAt_ = 0;
    QString readText_;
    bool emptyOffered_ = false;
    static inline std::uint64_t editClock_ = 0;
    int sentLength_ = -1;
    bool allowed_ = true;
    bool pageOn_ = true;
    bool filling_ = false;
};

// A receiver value shown in one editor. Two setters with different callers: setReported for
// what the receiver said (never an edit), setEdited only from the editor's user signals,
// which the binder connects.
template <class T>
class Field : public FieldBase {
public:
    explicit Field(FieldMeta meta) : FieldBase(std::move(meta)) {}
    explicit Field(const QString& label) : FieldBase(FieldMeta(label)) {}

    // Shows value under a signal blocker; keeps it whole with the length it was sent with.
    void setReported(const T& value, int sentLength = -1) {
        report(QVariant::fromValue(value), sentLength);
    }
    void setEdited(const T& value) {
        edit(QVariant::fromValue(value), display(QVariant::fromValue(value)));
    }
    // What a Set writes: the edited value, the value as read, or nothing when unread.
    std::optional<T> toWrite() const {
        const std::optional<QVariant> v = writeValue();
        if (!v) {
            return std::nullopt;
        }
        return v->template value<T>();
    }
    // The user's value, only when the user set it: what an edit record carries.
    std::optional<T> edited() const {
        if (provenance() != Provenance::Edited) {
            return std::nullopt;
        }
        return toWrite();
    }
    // The same in the record's form.
    template <class F>
    auto edited(F convert) const
        -> std::optional<std::decay_t<decltype(convert(std::declval<const T&>()))>> {
        const std::optional<T> v = edited();
        if (!v) {
            return std::nullopt;
        }
        return convert(*v);
    }
    // What a Set writes when this field does not stop it; nothing when unread, read cut or
    // read as a code no item carries (left as the receiver has it where the Set goes on).
    std::optional<T> writable() const {
        if (refusal()) {
            return std::nullopt;
        }
        return toWrite();
    }
    // What an editor shows, when nothing was read or the value read was another: what a Set
    // lays over the record as read. For a value the page keeps beside its editor.
    std::optional<T> unlessAsRead(const T& shown) const {
        const std::optional<T> read = asRead();
        if (read && *read == shown) {
            return std::nullopt;
        }
        return shown;
    }
    // What the receiver reported in this query, edited since or not; nothing when unread.
    std::optional<T> asRead() const {
        const std::optional<QVariant> v = readValue();
        if (!v) {
            return std::nullopt;
        }
        return v->template value<T>();
    }

protected:
    QVariant parse(const QString& text, bool* ok) const override {
        if constexpr (std::is_same_v<T, QString>) {
            *ok = true;
            return text;
        } else if constexpr (std::is_same_v<T, int>) {
            return text.toInt(ok);
        } else if constexpr (std::is_same_v<T, double>) {
            return text.toDouble(ok);
        } else {
            *ok = false;
            return {};
        }
    }
    QString display(const QVariant& value) const override {
        if constexpr (std::is_same_v<T, double>) {
            const int d = meta().decimals;
            return d >= 0 ? QString::number(value.toDouble(), 'f', d)
                          : QString::number(value.toDouble());
        } else {
            return value.toString();
        }
    }
};

// How an editor, or a label standing for a value, shows what it holds. Pages say which; the
// look is the shell's alone.
enum class Mark {
    Plain,       // read, edited or not read: the style's own look
    KeptAsRead,  // goes back as the receiver reported it: a calm tint, and a tip saying so
    Refused,     // stops a Set until the user changes it: red
};
// Gives widget the mark's look. A kept value's tip says why (a general one when tip is empty);
// another mark gives the widget its own tip back.
void markWidget(QWidget* widget, Mark mark, const QString& tip = QString());
// The mark markWidget last gave widget; Plain when none.
Mark markOf(const QWidget* widget);

// The line for a value a Set needs that was neither read nor set, on a page whose Get reads
// it: "<name> was not read from the receiver: press Get to read it, or ..." with what the
// editor takes (choose, check, enter). Never "empty": nothing is known of it. key names the
// key that reads, where the page has two of that name ("Get at the foot of the page").
QString notReadPressGet(const QString& name, const QWidget* editor, const QString& key = QString());

// The line a page shows from its open on for values its query did not bring: "Not read from
// the receiver: <names>. Press <key> to ask again, or set them here before Set." key names
// the page's key that reads the receiver ("Get" when empty).
QString notReadText(const QStringList& names, const QString& key = QString());
// The line for a value the receiver takes but never reports: no Get can bring it.
QString neverReportedText(const QString& name);

// A code the receiver reported that no item of a combo box carries: an item for it, with the
// text it was reported as ("Code N" where it has none) and a tip saying so, so the box shows it
// as read, the field bound to the box holds it as read and a Set writes it back until the user
// picks another. The item data is the code.
void offerReadItem(QComboBox* box, int code, const QString& text, const QString& tip);
// Whether the box shows such an item.
bool showsReadItem(const QComboBox* box);
// Takes such items out of the box, before the next read; a box showing one shows none.
void dropReadItems(QComboBox* box);
// How a code the receiver reported that no item carries is shown: "Code N".
QString reportedCodeText(int code);
// The one tip of such a code, what naming the item as the page calls it ("antenna",
// "channel spacing"): "The receiver reports <what> code N, which no item carries: it goes
// back as read unless another is chosen." shown, when the page knows the value's unit, stands
// for "code N" ("channel spacing 7.7 kHz").
QString reportedCodeTip(const QString& what, int code, const QString& shown = QString());
// The line for such a code when something stops it going back as read, why being the page's
// cause and what to do: "<name>: the receiver reports <what> code N, which no item carries, and
// <why>" ("The receiver reports …" where name is empty, as in a tip).
QString reportedCodeStopped(const QString& name, const QString& what, int code, const QString& why);
// The tip of a link that sets such a code back after the user chose another: "The receiver
// reports <what> code N, which no item carries. Press it to go back to it."
QString reportedCodeBackTip(const QString& what, int code);
// Gives a code the receiver reported its item in box when none carries it (reportedCodeText,
// or shown), with the tip above, read items of an earlier read dropped first; chooses nothing.
// For a box whose field the page keeps beside it.
void offerReportedCode(QComboBox* box, int code, const QString& what,
                       const QString& shown = QString());
// Shows a code the receiver reported in the box bound to field: one no item carries gets such
// an item (offerReportedCode), marked, and goes back as read until the user picks another. An
// empty what names it by the field's label.
void showReportedCode(Field<int>& field, QComboBox* box, int code, const QString& what = QString(),
                      const QString& shown = QString());
// A label standing for such a code beside editors that cannot show it: "Code N", marked kept
// as read, with the one tip.
void showReportedCode(QLabel* label, int code, const QString& what);
// A value read from the receiver outside the range the editor's owner takes (a radio
// module's band), kept as read: the calm mark, and a tip naming the range. Goes back as read
// unless the user changes it.
void markKeptOutside(QWidget* editor, const QString& what, const QString& value,
                     const QString& range);
// A value read from the receiver that the editor shows only rounded (a tiny or long float),
// kept as read: the calm mark, and a tip with the value read. Goes back as read unless the user
// changes it.
void markKeptRounded(QWidget* editor, const QString& what, const QString& value);

// Ties each field to its editor once, in the page's constructor: installs the validator,
// length, range or items from the metadata, connects the editor's user signals to the
// field, and lists the field with the page so that a new query resets it.
class FieldBinder {
public:
    explicit FieldBinder(Widget* page) : page_(page) {}

    template <class T>
    FieldBinder& bind(Field<T>& field, QLineEdit* editor) {
        static_assert(
            std::is_same_v<T, QString> || std::is_same_v<T, int> || std::is_same_v<T, double>,
            "a line edit holds a text or a number");
        return adopt(field, [&] { static_cast<FieldBase&>(field).attach(editor); });
    }
    FieldBinder& bind(Field<int>& field, QComboBox* editor) {
        return adopt(field, [&] { static_cast<FieldBase&>(field).attach(editor); });
    }
    FieldBinder& bind(Field<bool>& field, QCheckBox* editor) {
        return adopt(field, [&] { static_cast<FieldBase&>(field).attach(editor); });
    }
    FieldBinder& bind(Field<int>& field, QSpinBox* editor) {
        return adopt(field, [&] { static_cast<FieldBase&>(field).attach(editor); });
    }
    FieldBinder& bind(Field<double>& field, QDoubleSpinBox* editor) {
        return adopt(field, [&] { static_cast<FieldBase&>(field).attach(editor); });
    }

private:
    template <class Attach>
    FieldBinder& adopt(FieldBase& field, Attach&& attach) {
        attach();
        enlist(field);
        return *this;
    }
    void enlist(FieldBase& field);

    Widget* page_;
};

}  // namespace Varnok

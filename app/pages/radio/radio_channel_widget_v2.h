#pragma once

#include <array>
#include <optional>
#include <vector>

#include "field.h"
#include "widget.h"

class QAction;
class QCheckBox;
class QDoubleSpinBox;
class QEvent;
class QGridLayout;
class QLabel;

namespace Varnok {

class ChannelFrequencyEditor;

// The sixteen channels of an old-protocol receiver's radio table: frequency and, where the
// firmware reports it, the channel's use for receiving and transmitting. Anyone may read the
// table; changing it needs a login.
class RadioChannelWidget_V2 : public Widget {
    Q_OBJECT

public:
    static constexpr int kChannels = 16;
    static constexpr int kQueryMs = 3000;
    static constexpr int kSetMs = 3000;

    explicit RadioChannelWidget_V2(QWidget* parent = nullptr);
    ~RadioChannelWidget_V2() override;

    void activate() override;
    void deactivate() override;
    bool hasSipAction() const override { return true; }
    bool eventFilter(QObject* watched, QEvent* event) override;

    // The channel step in MHz and the spacing code sent with the frequencies.
    static double frequencyStep();
    static int spacingCode();

    QAction* loginAction() const { return login_; }
    QAction* setAction() const { return set_; }
    QDoubleSpinBox* frequencyEditor(int channel) const;
    QCheckBox* rxBox(int channel) const;
    QCheckBox* txBox(int channel) const;
    QCheckBox* allRxBox() const { return allRx_; }
    QCheckBox* allTxBox() const { return allTx_; }
    QLabel* propertyLabel() const { return property_; }
    // The channel's value was outside the radio's range: shown as read, sent back unchanged.
    bool isOutsideRange(int channel) const;
    // The channel's use code no list carries, shown by its code and sent back as read until
    // the user ticks a box of its row; none for a listed or unread use.
    std::optional<int> unlistedUse(int channel) const;
    QLabel* useCodeLabel(int channel) const;
    // Says why the table cannot be set when the radio's channel step is not known.
    QLabel* noteLabel() const { return note_; }
    // The last table read was shown in the radio's own step (false: as the receiver's counts,
    // which no frequency can be made of). True while no table is read: none is shown as counts.
    bool stepKnown() const { return readInStep_.toWrite().value_or(true); }

public slots:
    void onGet();
    void onSet();
    void onLogin();
    void onRXStateChanged(int state);
    void onTXStateChanged(int state);
    void onSelectAllRX(int state);
    void onSelectAllTX(int state);

protected:
    void editorRules(bool enabled) override;

private:
    struct Row {
        ChannelFrequencyEditor* editor = nullptr;
        QCheckBox* rx = nullptr;
        QCheckBox* tx = nullptr;
        QLabel* code = nullptr;
        // A use code no list carries, as this read brought it: while it stands (not taken
        // over by a tick) it goes back as read; its label or a new read returns the row to it.
        Field<int> readCode{FieldMeta().notRequired()};
        // A row the receiver did not report and the user did not touch is left out of a Set;
        // a frequency outside the radio's range goes back as read.
        Field<double> frequency{FieldMeta().notRequired().keepAsRead()};
        Field<bool> receive{FieldMeta().notRequired()};
        // On a radio that cannot transmit its box is hidden: the bit goes back as read.
        Field<bool> transmit{FieldMeta().notRequired()};
    };

    void setupTable();
    void createActions();
    void setupForRadio();
    void applyLoginState();
    void readTable();
    void onRadioInfo();
    // A query's fields: the rows' and the table's.
    std::vector<FieldBase*> tableFields();
    bool tableRead() const { return readInStep_.toWrite().has_value(); }
    void clearTable();
    void showTable(bool withTypes);
    void showFrequencies(const std::vector<double>& counts);
    void showCounts(const std::vector<double>& counts);
    void showChannelTypes(const std::vector<int>& codes);
    void showUnlisted(Row& row, int code);
    void userChangedUse(int channel, bool rxBox, int state);
    // The row's code label, once the user picked a use, leads back to the code as read.
    void offerReadCodeBack(Row& row);
    void returnToReadCode(int channel);
    static bool radioStepKnown();
    void onEditorChanged(int channel);
    void snapEditor(int channel);
    static void setAllBox(QCheckBox* all, bool checked);
    int typeCodeOf(const Row& row) const;

    QAction* login_ = nullptr;
    QAction* set_ = nullptr;
    QLabel* property_ = nullptr;
    QCheckBox* allRx_ = nullptr;
    QCheckBox* allTx_ = nullptr;
    QGridLayout* grid_ = nullptr;
    QLabel* note_ = nullptr;
    std::array<Row, kChannels> rows_;
    // The last read, read only when every answer of it came: the table's own provenance (its
    // rows may be edited or left unreported), and only a table read may be set. It holds
    // whether the table was shown in the radio's own step.
    Field<bool> readInStep_{FieldMeta().notRequired()};
};

}  // namespace Varnok

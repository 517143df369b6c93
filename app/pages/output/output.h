#pragma once

#include <QList>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

#include "BVParse/Em_GnssTypes.h"
#include "device_manager.h"
#include "field.h"
#include "widget.h"

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;

namespace Ui {
class Output;
}

namespace Varnok {

using NmeaRate = Brevan2011::BVParse::_set_nmea;

// Which NMEA sentences the receiver sends, at which rates, over which output, and its serial
// port's baud rate.
class Output : public Widget {
    Q_OBJECT

public:
    static constexpr int kStartDelayMs = 50;
    static constexpr int kQueryMs = 3000;
    static constexpr int kSetMs = 2000;
    static constexpr int kStopMs = 1000;

    explicit Output(QWidget* parent = nullptr);
    ~Output() override;

    void activate() override;
    void deactivate() override;

    // The line that says the receiver's list was not read and what the user can do.
    QLabel* listNote() const { return listNote_; }

    // A data-configuration list code as the rate combos' data (0 for off); none for a code
    // that no rate identifier names.
    static std::optional<int> rateOfListCode(int code);
    // The receiver's port code of the new protocol as a baud rate.
    static int baudOfComCode(int code);
    // The old protocol's baud code as a baud rate.
    static int baudOfCode(int code);

public slots:
    void onPickAll();
    void onAccept();
    void onStop();
    void onQueryInfo();
    void onNMEAConfigs();
    void onComBaud();
    void onIOConfigs();

protected:
    void editorRules(bool on) override;

private:
    void on_checkBox_stateChanged(int state);

    struct Row {
        QCheckBox* box = nullptr;
        QComboBox* rate = nullptr;
        int id = 0;
    };

    void fillFixedCombos();
    void buildRows();
    // Shows a row's rate: the item carrying rate, or (rate none or no item carries it) one
    // added that names the receiver's code and carries asRead, what a write sends back for it.
    void applyRate(Row& row, std::optional<int> rate, bool on, int code, int asRead);
    void dropReadItem(Row& row);
    // A baud rate the receiver reported (0: none the box can show); writable when a write of
    // it gives the receiver back the code it reported. Otherwise the rate stays unread.
    void takeReadBaud(int baud, bool writable);
    // The rate list a write sends; each checked row that has neither a chosen nor a reported
    // rate is marked and named in missing (left unmarked when missing is null). A row not read
    // (partly checked) is left out on the new protocol, whose receiver keeps what a request
    // does not name, and named in unread on the old one, whose command writes every sentence.
    // Stop (forStop) switches every row off, read or not.
    std::vector<DeviceManager::NmeaOutputEntry> collectRates(QStringList* missing,
                                                             QStringList* unread, bool forStop);
    // Every row and the output box as not known: the list has not been read.
    void showRowsUnread();
    // Every row unchecked and no longer partly checkable: the receiver's list answered.
    void takeListAnswer();
    void onQueryTimedOut();
    void selectBaud(int baud);
    // Accept and Stop on the new protocol need an output method: refused, named, without one.
    std::optional<Refusal> methodRefusal();
    bool refusesNoMethod();

    std::unique_ptr<Ui::Output> ui_;
    QAction* pickAll_ = nullptr;
    QAction* accept_ = nullptr;
    QAction* stop_ = nullptr;
    std::vector<Row> rows_;
    QLabel* listNote_ = nullptr;
    // The receiver's sentence list answered this page's query; not known until then.
    Field<bool> listRead_{FieldMeta().notRequired()};
    Field<int> baud_{FieldMeta(tr("Baudrate"))};
    // "Both" is shown until the receiver's output is read; the old protocol writes only one
    // read or chosen.
    Field<int> method_{FieldMeta(tr("Output Method"))};
};

}  // namespace Varnok

#pragma once

#include <map>

#include "angle_edits.h"
#include "field.h"
#include "position_fetch.h"
#include "widget.h"

class QAction;
class QCheckBox;
namespace Ui {
class RTKParamsWidgetClass;
}

namespace Varnok {

// The RTK set-up of a new-protocol receiver: mode, differential format, serial baud, masks,
// the manual base's coordinates and the outputs that carry differential data.
class RTKParamsWidget : public Widget {
    Q_OBJECT

public:
    static constexpr int kQueryMs = 6000;
    static constexpr int kSetMs = 10000;

    explicit RTKParamsWidget(QWidget* parent = nullptr);
    ~RTKParamsWidget() override;

    void activate() override;
    void deactivate() override;
    bool hasSipAction() const override { return true; }
    bool hasBackAction() const override { return true; }

signals:
    void command(const QString& page);

public slots:
    void onQueryInfo();
    void onSetInfo();
    void onQueryPos();
    void onBasePos();
    void onIOConfigs();
    void onPos();
    void onAutoBaseMore();

protected:
    void editorRules(bool on) override;

private:
    void on_cbMode_currentIndexChanged(int index);
    void on_cbFMT_currentIndexChanged();
    void on_leBD_textChanged();
    void on_leBF_textChanged();
    void on_leBM_textChanged();
    void on_leLD_textChanged();
    void on_leLF_textChanged();
    void on_leLM_textChanged();
    void query();
    int mode() const;
    bool refuse();
    bool refuseHiddenFormat();
    // The format can go out: read as an item carries it, or chosen.
    bool formatWritable() const;
    void warnAfterSet(const std::map<int, bool>& outputs, int baud, int baudRate,
                      const SetResult& result);
    Field<bool>* output(int ioId);

    Ui::RTKParamsWidgetClass* ui_;
    AngleEdits latitude_;
    AngleEdits longitude_;
    QAction* here_;
    QAction* get_;
    QAction* set_;
    QAction* more_;
    bool editorsOn_ = true;
    Field<int> mode_{FieldMeta(tr("Mode"))
                         .choice(2, tr("Auto Base"))
                         .choice(1, tr("Auto Rover"))
                         .choice(3, tr("Manual Base"))};
    Field<int> format_{tr("Format")};
    Field<int> baud_{FieldMeta(tr("Baud"))
                         .choice(3, QStringLiteral("9600"))
                         .choice(5, QStringLiteral("19200"))
                         .choice(6, QStringLiteral("38400"))
                         .choice(8, QStringLiteral("57600"))
                         .choice(9, QStringLiteral("115200"))};
    Field<int> elevMask_{FieldMeta(tr("Elevation")).limits(0, 90)};
    Field<int> pdopMask_{FieldMeta(tr("PDOP")).limits(0, 255)};
    Field<double> height_{FieldMeta(tr("H")).limits(-1e6, 1e6).withDecimals(4)};
    // An IO whose list did not answer is left as it is: not read, not written.
    Field<bool> serialOut_{FieldMeta(tr("Port")).notRequired()};
    Field<bool> radioOut_{FieldMeta(tr("Radio")).notRequired()};
    Field<bool> networkOut_{FieldMeta(tr("Network")).notRequired()};
    PositionFetch position_;
};

}  // namespace Varnok

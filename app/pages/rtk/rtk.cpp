#include "rtk.h"

#include <QAction>
#include <QCoreApplication>

#include <cstdint>

#include "app_config.h"
#include "device_manager.h"
#include "device_observer.h"
#include "prompts.h"
#include "record_view.h"
#include "ui_rtk.h"

namespace Varnok {

namespace {

constexpr int kAutoBase = 1;
constexpr int kGprsAndCable = 3;
constexpr int kMaxMask = 90;

void fill(QComboBox* box, const QStringList& names, const QList<int>& codes) {
    const QSignalBlocker block(box);
    box->clear();
    for (int i = 0; i < names.size() && i < codes.size(); ++i) {
        box->addItem(QCoreApplication::translate("RTK", names[i].toUtf8().constData()), codes[i]);
    }
}

// Stands for a rate that no rate code writes back: the Set leaves the rate out, so the
// receiver keeps it.
constexpr int kNoRateCode = -1;

// The rate code of a rate in Hz (10 Hz has one that no item carries); kNoRateCode for a rate
// no code writes.
int rateCode(int hz) {
    switch (hz) {
        case 1:
            return 3;
        case 2:
            return 11;
        case 5:
            return 2;
        case 10:
            return 1;
        default:
            return kNoRateCode;
    }
}

// The device record carries each code as a signed byte.
std::optional<unsigned int> code(std::optional<int> value) {
    if (!value) {
        return std::nullopt;
    }
    return static_cast<unsigned int>(static_cast<std::int8_t>(*value));
}

}  // namespace

RTK::RTK(QWidget* parent) : Widget(parent), ui_(new Ui::RTK) {
    ui_->setupUi(this);
    get_ = createAction(tr("Get"), this);
    connect(get_, &QAction::triggered, this, &RTK::sendCommand);
    set_ = createAction(tr("Set"), this);
    connect(set_, &QAction::triggered, this, &RTK::setInfo);
    more_ = new QAction(tr("More"), this);
    more_->setData(QStringLiteral("BasePosition"));
    ui_->tbMore->setDefaultAction(more_);
    connect(more_, &QAction::triggered, this, &RTK::onAutoBaseMore);
    for (QWidget* w :
         std::initializer_list<QWidget*>{ui_->lblDis, ui_->leDis, ui_->lblMeter, ui_->tbMore}) {
        w->hide();
    }
    fill(ui_->comboBox_sendPort, {tr("GPRS And Cable"), tr("GPRS Or UHF"), tr("Cable")}, {3, 2, 1});
    fill(ui_->comboBox_startWay, {tr("None"), tr("Auto Base"), tr("Auto Rover")}, {0, 1, 2});
    ui_->comboBox_startWay->setCurrentIndex(-1);
    ui_->comboBox_sendPort->setCurrentIndex(-1);
    FieldBinder(this)
        .bind(output_, ui_->comboBox_outPut)
        .bind(rate_, ui_->comboBox_output_freq)
        .bind(start_, ui_->comboBox_startWay)
        .bind(port_, ui_->comboBox_sendPort)
        .bind(format_, ui_->comboBox_diffMode)
        .bind(mask_, ui_->lineEdit_elevMask)
        .bind(distance_, ui_->leDis);
    switchFieldEditors();
    notReadLine();
    connect(ui_->comboBox_startWay, &QComboBox::currentIndexChanged, this,
            &RTK::on_comboBox_startWay_currentIndexChanged);
}

RTK::~RTK() {
    delete ui_;
}

void RTK::refill() {
    DeviceManager* dm = DeviceManager::instance();
    QStringList names{tr("Normal"), tr("Raw Data")};
    QList<int> codes{0, 1};
    if (dm->isFirmwareBelow8()) {
        names << tr("GPGGA");
        codes << 2;
    }
    fill(ui_->comboBox_outPut, names, codes);
    names.clear();
    codes.clear();
    dm->rtkRateNames(names, codes);
    fill(ui_->comboBox_output_freq, names, codes);
    names.clear();
    codes.clear();
    dm->diffFormatNames(names, codes);
    fill(ui_->comboBox_diffMode, names, codes);
}

void RTK::activate() {
    refill();
    // Not read until the record is held or comes: said at once, gone with the record.
    sayNotRead({settingsName()});
    // Listens while shown; what the manager already holds shows at once. Nothing is sent.
    ask(Query().untilTimeOut().onCached(&DeviceObserver::deviceInfo, [this] { onDeviceInfo(); }),
        [] {});
}

void RTK::sendCommand() {
    // The distance keeps its text; everything else is emptied until the answer.
    for (QComboBox* box : {ui_->comboBox_outPut, ui_->comboBox_output_freq, ui_->comboBox_startWay,
                           ui_->comboBox_sendPort, ui_->comboBox_diffMode}) {
        box->setCurrentIndex(-1);
    }
    ui_->lineEdit_elevMask->clear();
    for (QComboBox* box : {ui_->comboBox_outPut, ui_->comboBox_output_freq, ui_->comboBox_startWay,
                           ui_->comboBox_sendPort, ui_->comboBox_diffMode}) {
        dropReadItems(box);
    }
    ask(Query(kQueryMs)
            .on(&DeviceObserver::deviceInfo, [this] { onDeviceInfo(); })
            .named(settingsName()),
        [] { return DeviceManager::instance()->queryRtkSettings(); });
}

QString RTK::settingsName() {
    return tr("RTK settings");
}

void RTK::onDeviceInfo() {
    sayNotRead({});
    const DEVICE_STR& d = *DeviceManager::instance()->deviceInfo();
    using R = DeviceRecord;
    // The page listens with its editors free: what the user set since it began stays.
    showCode(output_, ui_->comboBox_outPut, R::byteAt(d, R::OutputMode), tr("output mode"));
    showCode(port_, ui_->comboBox_sendPort, R::byteAt(d, R::TransmitPort), tr("transmit port"));
    showCode(format_, ui_->comboBox_diffMode, R::byteAt(d, R::TransmitFormat), tr("data format"));
    const int mask = R::byteAt(d, R::RtkElevMask);
    if (!editedInQuery(mask_)) {
        mask_.setReported(mask);
        // 255 is beyond the editor's range: shown, and kept as read (the Set writes it back
        // unless edited).
        if (mask > kMaxMask) {
            markKeptOutside(ui_->lineEdit_elevMask, tr("elevation mask"), QString::number(mask),
                            tr("0 to %1").arg(kMaxMask));
        } else {
            mask_.mark(false);
        }
    }
    // The field holds the rate's code; one no item carries is shown by its rate in Hz.
    const int hz = R::byteAt(d, R::OutputRateHz);
    showCode(rate_, ui_->comboBox_output_freq, rateCode(hz), tr("output rate"),
             tr("%1 Hz").arg(hz));
    if (!editedInQuery(distance_)) {
        distance_.setReported(R::autoBaseDistance(d));
    }
    showCode(start_, ui_->comboBox_startWay, R::byteAt(d, R::StartMode), tr("receiver mode"));
    // The start mode decides which rows show; the report changed it without a signal.
    on_comboBox_startWay_currentIndexChanged(ui_->comboBox_startWay->currentIndex());
}

void RTK::on_comboBox_startWay_currentIndexChanged(int index) {
    const int v = index < 0 ? -1 : ui_->comboBox_startWay->itemData(index).toInt();
    DeviceManager* dm = DeviceManager::instance();
    if (dm->isFirmwareMinor14()) {
        for (QWidget* w : std::initializer_list<QWidget*>{ui_->lblDis, ui_->leDis, ui_->lblMeter}) {
            w->setVisible(v == kAutoBase);
        }
    } else if (dm->isFirmwareMinor20()) {
        ui_->tbMore->setVisible(v == kAutoBase);
    } else {
        for (QWidget* w :
             std::initializer_list<QWidget*>{ui_->tbMore, ui_->lblDis, ui_->leDis, ui_->lblMeter}) {
            w->hide();
        }
    }
}

void RTK::setInfo() {
    setFocus();
    DeviceManager* dm = DeviceManager::instance();
    const bool withDistance = dm->isFirmwareMinor14() && ui_->leDis->isVisibleTo(this);
    // The distance row shows only where the firmware takes it and the start mode uses it.
    const std::optional<Refusal> r = refusalOf();
    if (r) {
        // An empty editor, a value no item carries: the page's own words, then what and why.
        const bool missing = r->kind == Refusal::Unread || r->kind == Refusal::Unshowable ||
                             r->kind == Refusal::Empty;
        tellRefusal(*r, missing ? std::optional<RefusalBox>(missingBox()) : std::nullopt);
        return;
    }
    RtkWrite items;
    items.output = code(output_.toWrite());
    items.startType = code(start_.toWrite());
    items.port = code(port_.toWrite());
    items.format = code(format_.toWrite());
    if (withDistance && distance_.toWrite()) {
        items.autoBaseDistance = static_cast<unsigned short>(*distance_.toWrite());
    }
    if (AppConfig::instance().currentType() == 1 &&
        items.port == static_cast<unsigned>(kGprsAndCable)) {
        items.radioMode = static_cast<Rdo_Mdl>(0);
    }
    if (mask_.toWrite()) {
        items.elevMask = static_cast<unsigned int>(*mask_.toWrite());
    }
    if (rate_.toWrite() && *rate_.toWrite() != kNoRateCode) {
        items.rate = static_cast<GNSS_FRQ>(*rate_.toWrite());
    }
    holdEditors(kSetMs);
    request([&] { return dm->setRtkSettings(items); });
}

void RTK::onAutoBaseMore() {
    emit command(more_->data().toString());
}

void RTK::editorRules(bool on) {
    ui_->tbMore->setEnabled(on);
    get_->setEnabled(on);
    set_->setEnabled(on);
}

void RTK::deactivate() {
    stopWaiting();
    setEditorsEnabled(true);
}

}  // namespace Varnok

/*
 * Shows the channel tables a receiver reports for its radio. Each activation, and each press of
 * Get, clears the table and sends one query, then waits the full three seconds without warning on
 * time-out. After that wait it shows, in this order of preference: the receiver's band tables, its
 * single list, the program's default tables under their own titles, or only a note. The note is
 * shown only when the receiver sent nothing.
 */
#include "radio_channel_widget_k45.h"

#include <QAction>

#include <vector>

#include "channel_table.h"
#include "device_manager.h"
#include "logic_context.h"
#include "radio_config.h"
#include "ui_radio_channel_widget_k45.h"

namespace Varnok {

namespace {

// Indexed by band number in showBandTables: 0 high, 1 middle, 2 low.
QStringList bandTitles() {
    return {RadioChannelWidgetK45::tr("High Frequency( MHz )"),
            RadioChannelWidgetK45::tr("Middle Frequency( MHz )"),
            RadioChannelWidgetK45::tr("Low Frequency( MHz )")};
}

// The program's own tables are titled so: never to be read as the receiver's.
QStringList defaultBandTitles() {
    return {RadioChannelWidgetK45::tr("Default High( MHz )"),
            RadioChannelWidgetK45::tr("Default Middle( MHz )"),
            RadioChannelWidgetK45::tr("Default Low( MHz )")};
}

}  // namespace

RadioChannelWidgetK45::RadioChannelWidgetK45(QWidget* parent)
    : Widget(parent), ui_(std::make_unique<Ui::RadioChannelWidgetK45Class>()) {
    ui_->setupUi(this);
    setWindowTitle(tr("Radio Channel"));
    createActions();
    ChannelTable::setup(ui_->tableWidget);
    // Hidden until a read brings nothing of the receiver's.
    ui_->lblNote->hide();
}

RadioChannelWidgetK45::~RadioChannelWidgetK45() {
    clearActions();
}

void RadioChannelWidgetK45::createActions() {
    get_ = createAction(tr("Get"), this);
    connect(get_, &QAction::triggered, this, &RadioChannelWidgetK45::onQueryInfo);
}

void RadioChannelWidgetK45::activate() {
    onQueryInfo();
}

void RadioChannelWidgetK45::onQueryInfo() {
    // Emptied first so a table from an earlier read is not taken for this one's.
    ui_->tableWidget->clearContents();
    ui_->lblNote->hide();
    // No answer is listened to: the whole time is waited, then what arrived is shown.
    ask(Query(kQueryMs).untilTimeOut().warn(TimeoutWarning::Never).afterTimeOut([this](bool) {
        showTables();
    }),
        [] { return DeviceManager::instance()->queryRadioChannelTables(); });
}

void RadioChannelWidgetK45::showTables() {
    // The single list is tried only when no band reported any channel.
    if (showBandTables() || showSingleTable()) {
        ui_->lblNote->hide();
        return;
    }
    // Nothing of the receiver's to show: said at once, and the program's own tables, if any,
    // are shown as what they are.
    ui_->lblNote->setText(
        showDefaultTables()
            ? tr("The receiver sent no channel tables. Shown are the program's default channels "
                 "for this radio, not the receiver's: press Get to ask again.")
            : tr("The receiver sent no channel tables: press Get to ask again."));
    ui_->lblNote->show();
}

bool RadioChannelWidgetK45::showBandTables() {
    const QStringList all = bandTitles();
    QStringList titles;
    std::vector<std::vector<double>> columns;
    for (int band = 0; band < 3; ++band) {
        std::vector<double> list;
        RadioConfig::instance().bandChannels(band, list);
        // Each reported band takes the next column under its own title.
        if (!list.empty()) {
            titles << all[band];
            columns.push_back(std::move(list));
        }
    }
    if (columns.empty()) {
        return false;
    }
    // As many rows as the longest band has; shorter columns end in empty cells.
    ChannelTable::show(ui_->tableWidget, titles, columns, ChannelTable::longest(columns), 1);
    return true;
}

bool RadioChannelWidgetK45::showSingleTable() {
    std::vector<double> list;
    RadioConfig::instance().singleBandChannels(list);
    if (list.empty()) {
        return false;
    }
    const int rows = static_cast<int>(list.size());
    ChannelTable::show(ui_->tableWidget, {tr("Frequency( MHz )")}, {std::move(list)}, rows, 0);
    return true;
}

bool RadioChannelWidgetK45::showDefaultTables() {
    std::vector<double> single, high, middle, low;
    LogicContext::defaultChannelTables(single, high, middle, low);
    // A default single list wins over the default bands and gets one row per channel.
    if (!single.empty()) {
        const int rows = static_cast<int>(single.size());
        ChannelTable::show(ui_->tableWidget, {tr("Default Frequency( MHz )")}, {std::move(single)},
                           rows, 0);
        return true;
    }
    // Band defaults need a high list. Middle and low are shown even when empty, always under all
    // three default titles.
    if (high.empty()) {
        return false;
    }
    const std::vector<std::vector<double>> columns{std::move(high), std::move(middle),
                                                   std::move(low)};
    ChannelTable::show(ui_->tableWidget, defaultBandTitles(), columns,
                       ChannelTable::longest(columns), 0);
    return true;
}

void RadioChannelWidgetK45::editorRules(bool enabled) {
    // The Get action and the table rest together while a query holds the editors.
    get_->setEnabled(enabled);
    ui_->tableWidget->setEnabled(enabled);
}

void RadioChannelWidgetK45::deactivate() {
    // The wait is ended before the editors are given back, so a page left during a query is usable
    // when it is opened again.
    stopWaiting();
    setEditorsEnabled(true);
}

}  // namespace Varnok

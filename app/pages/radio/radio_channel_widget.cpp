/*
 * Fills a fixed ten-row table from the channel file on each activation, for the band the logic
 * context reports, and empties it again on deactivation. Band code 3 loads three columns, for
 * bands 0, 1 and 2 in that order. Any band from 0 to 2 loads only its own column.
 */
#include "radio_channel_widget.h"

#include "channel_table.h"
#include "logic_context.h"
#include "radio_channels_config.h"
#include "ui_radio_channel_widget.h"

namespace Varnok {

RadioChannelWidget::RadioChannelWidget(QWidget* parent)
    : Widget(parent), ui_(std::make_unique<Ui::RadioChannelWidgetClass>()) {
    ui_->setupUi(this);
}

RadioChannelWidget::~RadioChannelWidget() = default;

void RadioChannelWidget::loadChannels() {
    // Cleared first so an activation never adds columns to the previous one's.
    channels_.clear();
    const RadioChannelsConfig file;
    const int band = LogicContext::radioBand();
    threeBands_ = band == 3;
    if (threeBands_) {
        for (int b = 0; b < 3; ++b) {
            channels_.emplace_back();
            file.load(b, channels_.back());
        }
    } else if (band >= 0 && band < 3) {
        channels_.emplace_back();
        file.load(band, channels_.back());
    }
    // A radio of no known band has no column in the file: the table stays empty.
}

void RadioChannelWidget::activate() {
    loadChannels();
    // Set up and titled again on every activation, because deactivate clears the table.
    ChannelTable::setup(ui_->tableWidget);
    const QStringList titles = threeBands_
                                   ? QStringList{tr("High Freq.( MHz )"), tr("Middle Freq.( MHz )"),
                                                 tr("Low Freq.( MHz )")}
                                   : QStringList{tr("Frequency( MHz )")};
    ChannelTable::show(ui_->tableWidget, titles, channels_, kRows, 0);
}

void RadioChannelWidget::deactivate() {
    ui_->tableWidget->clear();
}

}  // namespace Varnok

/*
 * Gives the radio page tests a common base: SetUp registers the program's pages once per process,
 * then builds a fresh harness and frame, and TearDown drops the harness and unwinds stacked
 * override cursors. Tests reach the device manager and its cache through static accessors, open
 * the radio channel page by the frame's command, and read tables as plain strings.
 */
#pragma once

#include <QApplication>
#include <QTableWidget>

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "device_test_support.h"
#include "father_widget.h"
#include "password_store.h"
#include "radio_config.h"
#include "register_pages.h"
#include "shell_harness.h"

namespace varnok_test {

// A harness and a frame with the program's pages registered; the login is left clean for the
// next test. What a receiver reported is the connection's to forget: each connectAs starts
// from nothing of the last receiver, as the program does.
class RadioPagesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The static local's initializer runs once per process, so later tests do not register the
        // pages again.
        static const bool registered = [] {
            Varnok::registerPages();
            return true;
        }();
        (void)registered;
        harness = std::make_unique<ShellHarness>();
        frame = harness->makeFrame();
        Varnok::PasswordStore::instance().setLoggedIn(false);
    }
    void TearDown() override {
        Varnok::PasswordStore::instance().setLoggedIn(false);
        harness.reset();
        // Override cursors stack, so each one set needs its own restore; looping until none is
        // left keeps a wait cursor out of the next test.
        while (QApplication::overrideCursor()) {
            QApplication::restoreOverrideCursor();
        }
    }

    static Varnok::DeviceManager& dm() { return *Varnok::DeviceManager::instance(); }
    static Varnok::DeviceCache& cache() { return Varnok::DeviceManagerTestAccess::cache(dm()); }

    template <class Page>
    Page* open() {
        frame->onCommand(QStringLiteral("RadioChannel"));
        // Null when the current page is not a Page, so callers check the pointer.
        return dynamic_cast<Page*>(frame->currentPage());
    }

    static std::vector<std::string> headers(const QTableWidget* t) {
        std::vector<std::string> out;
        for (int c = 0; c < t->columnCount(); ++c) {
            const QTableWidgetItem* h = t->horizontalHeaderItem(c);
            out.push_back(h ? h->text().toStdString() : std::string());
        }
        return out;
    }
    static std::vector<std::string> rowLabels(const QTableWidget* t) {
        std::vector<std::string> out;
        for (int r = 0; r < t->rowCount(); ++r) {
            const QTableWidgetItem* h = t->verticalHeaderItem(r);
            out.push_back(h ? h->text().toStdString() : std::string());
        }
        return out;
    }
    static std::string cell(const QTableWidget* t, int row, int column) {
        const QTableWidgetItem* i = t->item(row, column);
        return i ? i->text().toStdString() : std::string("<none>");
    }
    static int itemCount(const QTableWidget* t) {
        int n = 0;
        for (int r = 0; r < t->rowCount(); ++r) {
            for (int c = 0; c < t->columnCount(); ++c) {
                n += t->item(r, c) ? 1 : 0;
            }
        }
        return n;
    }

    std::unique_ptr<ShellHarness> harness;
    Varnok::FatherWidget* frame = nullptr;
};

}  // namespace varnok_test

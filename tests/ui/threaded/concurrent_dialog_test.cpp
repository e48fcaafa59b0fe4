// Workers append to the message area and change the run controls while the dialog
// thread reads and ticks: no line is lost or torn, and notices keep the text's order.
#include <gtest/gtest.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "settings/ini.h"
#include "ui/model/dialog_model.h"

namespace zeq::ui {
namespace {

constexpr int kWorkers = 4;
constexpr int kLinesEach = 200;

std::string Line(int worker, int n) {
    return "worker " + std::to_string(worker) + " line " + std::to_string(n);
}

TEST(ConcurrentDialogTest, AppendsFromManyThreadsAreKeptWholeAndInOrder) {
    CIni ini;
    DialogModel model(ini, DialogModelHooks{});
    std::string announced;  // the listener runs on the appending threads, one at a time
    model.SetChangeListener([&](const ModelChange& change) {
        if (change.kind == ChangeKind::kAppend && change.control == id::kMessageArea) {
            announced.append("\r\n").append(change.text);
        }
    });

    std::vector<std::thread> workers;
    for (int w = 0; w < kWorkers; ++w) {
        workers.emplace_back([&model, w] {
            for (int n = 0; n < kLinesEach; ++n) model.AddMessage(Line(w, n));
        });
    }
    // What the dialog thread reads meanwhile: the area only grows by whole lines.
    std::vector<std::string> seen;
    for (int i = 0; i < 200; ++i) seen.push_back(model.Text(id::kMessageArea));
    for (std::thread& worker : workers) worker.join();

    const std::string text = model.Text(id::kMessageArea);
    for (const std::string& read : seen) {
        ASSERT_TRUE(text.starts_with(read)) << read.size();
        ASSERT_TRUE(text.size() == read.size() || text.compare(read.size(), 2, "\r\n") == 0)
            << "a line read torn at " << read.size();
    }
    EXPECT_EQ(announced, text);
    for (int w = 0; w < kWorkers; ++w) {
        std::size_t at = 0;
        for (int n = 0; n < kLinesEach; ++n) {
            const std::string line = "\r\n" + Line(w, n) + "\r\n";
            const std::size_t found = (text + "\r\n").find(line, at);
            ASSERT_NE(found, std::string::npos) << Line(w, n);
            at = found + 1;
        }
    }
}

// A view on a thread of its own, applying the notices it is posted as model_change.h
// says, while workers append and the dialog starts the area afresh.
TEST(ConcurrentDialogTest, AViewOnAnotherThreadEndsWithExactlyTheModelsText) {
    CIni ini;
    DialogModel model(ini, DialogModelHooks{});
    std::mutex mu;
    std::condition_variable posted;
    std::deque<ModelChange> queue;
    bool done = false;
    model.SetChangeListener([&](const ModelChange& change) {
        std::lock_guard lock(mu);
        queue.push_back(change);
        posted.notify_one();
    });
    std::string view = model.Text(id::kMessageArea);
    std::thread view_thread([&] {
        for (;;) {
            std::unique_lock lock(mu);
            posted.wait(lock, [&] { return done || !queue.empty(); });
            if (queue.empty()) return;
            const ModelChange change = queue.front();
            queue.pop_front();
            lock.unlock();
            if (change.control != id::kMessageArea) continue;
            if (change.kind == ChangeKind::kState) view = change.text;
            if (change.kind == ChangeKind::kAppend) view.append("\r\n").append(change.text);
        }
    });

    std::vector<std::thread> workers;
    for (int w = 0; w < kWorkers; ++w) {
        workers.emplace_back([&model, w] {
            for (int n = 0; n < kLinesEach; ++n) model.AddMessage(Line(w, n));
        });
    }
    for (int i = 0; i < 50; ++i) {
        if (i % 10 == 0) model.SetMessageText("Message:\r\n");
        model.AppendMessageText("+");
        model.ScrollMessagesToEnd();
    }
    for (std::thread& worker : workers) worker.join();
    {
        std::lock_guard lock(mu);
        done = true;
        posted.notify_one();
    }
    view_thread.join();
    EXPECT_EQ(view, model.Text(id::kMessageArea));
}

TEST(ConcurrentDialogTest, WorkersAndTheDialogThreadShareTheControls) {
    CIni ini;
    ini.fw_update_enable = 1;
    DialogModelHooks hooks;
    hooks.controller_count = [] { return 2; };
    DialogModel model(ini, hooks);
    model.ApplyAutoModeLayout();
    model.StartProgressTimer();
    // The device box as a view that applies the notices sees it (they come in order).
    std::string device_view = model.Text(id::kDeviceBox);
    model.SetChangeListener([&](const ModelChange& change) {
        if (change.control != id::kDeviceBox) return;
        if (change.kind == ChangeKind::kState) device_view = change.text;
        if (change.kind == ChangeKind::kAppend) device_view.append("\r\n").append(change.text);
    });
    const std::string device_before = model.Text(id::kDeviceBox);

    std::thread worker([&] {
        for (int i = 0; i < 100; ++i) {
            model.SetProgressFailed();
            model.UnlockRunControls();
            model.AddDeviceLine("d");
        }
    });
    for (int i = 0; i < 100; ++i) {
        model.Tick();
        model.PrepareRun();
        (void)model.Control(id::kStart);
    }
    worker.join();
    model.KillProgressTimer();
    EXPECT_EQ(model.Progress().colour, (Rgb{255, 50, 50}));  // a failed run's bar stays red
    // Every line the worker added is there, once, after what the box held.
    const std::string device_text = model.Text(id::kDeviceBox);
    std::string expected = device_before;
    for (int i = 0; i < 100; ++i) expected += "\r\nd";
    EXPECT_EQ(device_text, expected);
    EXPECT_EQ(device_view, device_text);
}

}  // namespace
}  // namespace zeq::ui

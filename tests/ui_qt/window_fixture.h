// A production window on the offscreen platform over the dialog model's test fixture,
// and the check that every widget shows the model's state.
#pragma once

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "tests/ui/dialog_fixture.h"
#include "ui/model/dialog_model.h"
#include "ui/qt/log_view.h"
#include "ui/qt/production_window.h"
#include "ui/qt/qt_text.h"

namespace zeq::ui::qt::test {

// Every widget against the model: visibility, enabled, text, checked, read-only, list
// items and selection, and place. The failures name the control.
inline ::testing::AssertionResult ShowsModel(ProductionWindow& window, const DialogModel& model) {
    // Applies the window's pending notices before any widget is read, so the comparison sees the
    // widgets as they are after those notices rather than before.
    window.ApplyPendingNotices();
    // Collects every mismatch as " id:what" instead of stopping at the first one, so a single
    // failure lists all differing controls; an empty stream means every control agrees.
    std::ostringstream wrong;
    for (const ControlRow& row : ControlTable()) {
        // The result of model.Control is dereferenced without a check, so every row of
        // ControlTable must have a state in the model.
        const ControlState state = *model.Control(row.id);
        QWidget* widget = window.Control(row.id);
        const QString text = ToQString(state.text);
        const auto check = [&](bool ok, const char* what) {
            if (!ok) wrong << " " << row.id << ":" << what;
        };
        // Uses isHidden, not isVisible: isVisible is false whenever an ancestor is hidden, while
        // isHidden reflects only the widget's own flag, so this check also works before the window
        // is shown.
        check(widget->isHidden() == !state.visible, "visible");
        check(widget->isEnabled() == state.enabled, "enabled");
        // Position is compared only when the model gives one; pos() is relative to the widget's
        // parent.
        if (state.position)
            check(widget->pos() == QPoint(state.position->x, state.position->y), "position");
        // The static_casts below depend on row.kind naming the widget class that the window built
        // for that control.
        switch (row.kind) {
            case ControlKind::kButton:
            case ControlKind::kDefaultButton:
                check(static_cast<QPushButton*>(widget)->text() == text, "text");
                break;
            case ControlKind::kCheckBox:
                check(static_cast<QCheckBox*>(widget)->text() == text, "text");
                check(static_cast<QCheckBox*>(widget)->isChecked() == state.checked, "checked");
                break;
            case ControlKind::kStatic:
                check(static_cast<QLabel*>(widget)->text() == text, "text");
                break;
            case ControlKind::kGroupBox:
                check(static_cast<QGroupBox*>(widget)->title() == text, "text");
                break;
            case ControlKind::kEdit:
                check(static_cast<QLineEdit*>(widget)->text() == text, "text");
                check(static_cast<QLineEdit*>(widget)->isReadOnly() == state.read_only,
                      "read-only");
                break;
            case ControlKind::kMultiLineEdit:
                // The multi-line view is compared with ToDisplayText of the model's text rather
                // than ToQString, and it must be read-only whatever state.read_only says.
                check(static_cast<LogView*>(widget)->toPlainText() == ToDisplayText(state.text),
                      "text");
                check(static_cast<LogView*>(widget)->isReadOnly(), "read-only");
                break;
            case ControlKind::kComboBox: {
                auto* combo = static_cast<QComboBox*>(widget);
                // Only the number of combo items is compared, not their texts.
                check(combo->count() == static_cast<int>(state.items.size()), "items");
                check(combo->currentIndex() == state.selection, "selection");
                check(combo->currentText() == text, "text");
                break;
            }
            // Picture and progress-bar controls get only the visibility, enabled and position
            // checks.
            case ControlKind::kPicture:
            case ControlKind::kProgressBar:
                break;
        }
    }
    if (wrong.str().empty()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "widgets differ from the model at" << wrong.str();
}

// The model's own test fixture (the model over a settings record, recording fakes,
// the start-up sequence) with the window drawn over it.
class WindowTest : public zeq::ui::test::DialogTest {
  protected:
    // Waits until the window is exposed on the offscreen platform before applying notices; a
    // failed ASSERT_TRUE returns only from Show, so the calling test goes on unless it checks
    // HasFatalFailure.
    void Show() {
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        window.ApplyPendingNotices();
    }

    // Casts without any check; the caller must name the widget class that matches the control's
    // kind.
    template <typename Widget>
    Widget* W(ControlId control) {
        return static_cast<Widget*>(window.Control(control));
    }

    void ClickOn(ControlId control) {
        QWidget* widget = window.Control(control);
        // Clicks the widget's centre, then applies pending notices so that the assertions after it
        // see whatever the click queued.
        QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, widget->rect().center());
        window.ApplyPendingNotices();
    }

    void TypeInto(ControlId control, const QString& text) {
        QWidget* widget = window.Control(control);
        // Gives the widget focus, then sends the keys one at a time so that each character goes
        // through the widget's handlers as typed input.
        widget->setFocus();
        QTest::keyClicks(widget, text);
        window.ApplyPendingNotices();
    }

    // Built from the base fixture's model, which is constructed before any member of this derived
    // class.
    ProductionWindow window{model};
};

}  // namespace zeq::ui::qt::test

#include "ui/qt/production_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <set>

#include "ui/qt/dialog_base.h"
#include "ui/qt/log_view.h"
#include "ui/qt/notice_relay.h"
#include "ui/qt/qt_text.h"
#include "ui/qt/result_pictures.h"
#include "ui/qt/space_key_filter.h"

namespace zeq::ui::qt {
namespace {

// Timer 1: one step of the progress bar while an automatic job runs.
constexpr int kProgressTickMs = 100;
// Room left around a control scrolled into view.
constexpr int kViewMargin = 8;

bool IsLog(ControlId control) {
    return control == id::kMessageArea || control == id::kDeviceBox;
}

const ControlRow& RowOf(ControlId control) {
    return ControlTable()[*ControlIndex(control)];
}

QString BarStyle(const std::optional<Rgb>& colour) {
    if (!colour) return {};
    return QStringLiteral("QProgressBar::chunk { background-color: rgb(%1, %2, %3); }")
        .arg(colour->red)
        .arg(colour->green)
        .arg(colour->blue);
}

}  // namespace

ProductionWindow::ProductionWindow(DialogModel& model, QWidget* parent)
    : QWidget(parent), model_(model), base_(MeasureDialogBase(font())) {
    relay_ = std::make_shared<NoticeRelay>(
        this, [this](std::vector<ModelChange>& batch) { Apply(batch); });
    Build();
    space_filter_ = new SpaceKeyFilter(this, {});
    space_filter_->Guard({Control(id::kDevice1), Control(id::kDevice2), Control(id::kDevice3),
                          Control(id::kDevice4)},
                         [this] { return !model_.Busy(); });
    qApp->installEventFilter(space_filter_);
    // The listener runs on whichever thread changed the model; a text box's state notice
    // carries the box's text as it was then, so the notices are applied as they come.
    model_.SetChangeListener([relay = relay_](const ModelChange& change) { relay->Push(change); });
}

ProductionWindow::~ProductionWindow() {
    model_.SetChangeListener({});
    relay_->Detach();
    qApp->removeEventFilter(space_filter_);
}

QWidget* ProductionWindow::Control(ControlId control) const {
    const auto found = widgets_.find(control);
    return found == widgets_.end() ? nullptr : found->second;
}

QProgressBar* ProductionWindow::ProgressBar() const {
    return progress_;
}

void ProductionWindow::SetSpaceKeyHandler(std::function<bool()> press) {
    space_filter_->SetPress(std::move(press));
}

void ProductionWindow::SetCloseHandler(std::function<void()> on_close) {
    on_close_ = std::move(on_close);
}

void ProductionWindow::ApplyPendingNotices() {
    while (relay_->Drain()) {
    }
}

// --- Building -----------------------------------------------------------------------

void ProductionWindow::Build() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    scroll_ = new QScrollArea(this);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setFocusPolicy(Qt::NoFocus);  // the controls' Tab order stays as it was
    canvas_ = new QWidget;
    scroll_->setWidget(canvas_);
    layout->addWidget(scroll_);
    // The window holds the focus itself when the control that had it goes away.
    setFocusPolicy(Qt::NoFocus);

    for (const ControlRow& row : ControlTable()) widgets_[row.id] = MakeWidget(row);

    // Group boxes only frame: behind every other control, the outer ones lowest.
    std::vector<const ControlRow*> groups;
    for (const ControlRow& row : ControlTable()) {
        if (row.kind == ControlKind::kGroupBox) groups.push_back(&row);
    }
    std::sort(groups.begin(), groups.end(), [](const ControlRow* a, const ControlRow* b) {
        return a->rect.width * a->rect.height < b->rect.width * b->rect.height;
    });
    for (const ControlRow* group : groups) widgets_[group->id]->lower();

    progress_timer_ = new QTimer(this);
    progress_timer_->setInterval(kProgressTickMs);
    connect(progress_timer_, &QTimer::timeout, this, [this] { model_.Tick(); });

    for (const ControlRow& row : ControlTable()) Refresh(row.id);
    for (auto& [control, log] : logs_) log->SetModelText(model_.Text(control));
    RefreshProgress();
    RefreshWindow();
}

QWidget* ProductionWindow::MakeWidget(const ControlRow& row) {
    const ControlId control = row.id;
    switch (row.kind) {
        case ControlKind::kButton:
        case ControlKind::kDefaultButton: {
            // No default button: Enter presses nothing in this window.
            auto* button = new QPushButton(canvas_);
            button->setAutoDefault(false);
            connect(button, &QPushButton::clicked, this, [this, control] {
                model_.Click(control);
                Forwarded(control);
            });
            return button;
        }
        case ControlKind::kCheckBox: {
            auto* box = new QCheckBox(canvas_);
            connect(box, &QCheckBox::clicked, this, [this, control] {
                model_.Click(control);
                Forwarded(control);
            });
            return box;
        }
        case ControlKind::kGroupBox:
            return new QGroupBox(canvas_);
        case ControlKind::kStatic:
            return new QLabel(canvas_);
        case ControlKind::kPicture: {
            auto* picture = new QLabel(canvas_);
            const ResultPicture& look = control == id::kPassPicture ? kPassPicture : kFailPicture;
            picture->setPixmap(QPixmap::fromImage(DrawResultPicture(look)));
            return picture;
        }
        case ControlKind::kEdit: {
            auto* edit = new QLineEdit(canvas_);
            connect(edit, &QLineEdit::textEdited, this, [this, control](const QString& text) {
                model_.EditText(control, ToStdString(text));
                Forwarded(control);
            });
            return edit;
        }
        case ControlKind::kMultiLineEdit: {
            auto* log = new LogView(canvas_);
            logs_[control] = log;
            return log;
        }
        case ControlKind::kComboBox: {
            auto* combo = new QComboBox(canvas_);
            combo->setEditable(true);
            combo->setInsertPolicy(QComboBox::NoInsert);
            connect(combo, &QComboBox::activated, this, [this, control](int index) {
                model_.SelectItem(control, index);
                Forwarded(control);
            });
            connect(combo->lineEdit(), &QLineEdit::textEdited, this,
                    [this, control](const QString& text) {
                        model_.EditText(control, ToStdString(text));
                        Forwarded(control);
                    });
            return combo;
        }
        case ControlKind::kProgressBar:
            progress_ = new QProgressBar(canvas_);
            progress_->setTextVisible(false);
            return progress_;
    }
    return new QWidget(canvas_);
}

// --- Drawing the model ----------------------------------------------------------------

// In order; the state of an ordinary control is read when it is drawn, so each one is
// drawn once per batch. The text boxes follow their notices exactly.
void ProductionWindow::Apply(std::vector<ModelChange>& batch) {
    std::set<ControlId> dirty;
    bool window = false;
    bool progress = false;
    std::map<ControlId, std::vector<std::string>> appended;
    const auto flush = [&](ControlId control) {
        auto& lines = appended[control];
        logs_.at(control)->AppendLines(lines);
        lines.clear();
    };
    for (ModelChange& change : batch) {
        if (IsLog(change.control)) {
            switch (change.kind) {
                case ChangeKind::kAppend:
                    appended[change.control].push_back(std::move(change.text));
                    break;
                case ChangeKind::kState:
                    flush(change.control);
                    logs_.at(change.control)->SetModelText(change.text);
                    dirty.insert(change.control);
                    break;
                case ChangeKind::kScrollToEnd:
                    flush(change.control);
                    logs_.at(change.control)->ScrollToEnd();
                    break;
            }
        } else if (change.control == kWindowId) {
            window = true;
        } else {
            if (change.control == id::kProgressBar) progress = true;
            dirty.insert(change.control);
        }
    }
    for (auto& [control, lines] : appended) {
        if (!lines.empty()) flush(control);
    }
    for (ControlId control : dirty) Refresh(control);
    if (progress) RefreshProgress();
    if (window) RefreshWindow();
}

QRect ProductionWindow::Place(const ControlRow& row, const ControlState& state,
                              QWidget* widget) const {
    QRect place = ToQRect(ToPixels(row.rect, base_));
    if (state.position) place.moveTopLeft(QPoint(state.position->x, state.position->y));
    if (row.kind == ControlKind::kPicture) {
        place.setSize(static_cast<QLabel*>(widget)->pixmap().size());
    }
    return place;
}

void ProductionWindow::Refresh(ControlId control) {
    const auto state = model_.Control(control);
    QWidget* widget = Control(control);
    if (!state || widget == nullptr) return;
    const ControlRow& row = RowOf(control);
    const QString text = ToQString(state->text);
    switch (row.kind) {
        case ControlKind::kButton:
        case ControlKind::kDefaultButton:
            static_cast<QPushButton*>(widget)->setText(text);
            break;
        case ControlKind::kCheckBox: {
            auto* box = static_cast<QCheckBox*>(widget);
            box->setText(text);
            box->setChecked(state->checked);
            break;
        }
        case ControlKind::kGroupBox:
            static_cast<QGroupBox*>(widget)->setTitle(text);
            break;
        case ControlKind::kStatic:
            static_cast<QLabel*>(widget)->setText(text);
            break;
        case ControlKind::kPicture:
        case ControlKind::kProgressBar:
            break;
        case ControlKind::kEdit: {
            auto* edit = static_cast<QLineEdit*>(widget);
            edit->setMaxLength(state->text_limit > 0 ? state->text_limit : 32767);
            if (edit->text() != text) {
                const int caret = edit->cursorPosition();
                edit->setText(text);
                edit->setCursorPosition(std::min(caret, static_cast<int>(text.size())));
            }
            edit->setReadOnly(state->read_only);
            break;
        }
        case ControlKind::kMultiLineEdit:
            break;  // text from the notices; read-only to the operator whatever the model says
        case ControlKind::kComboBox: {
            auto* combo = static_cast<QComboBox*>(widget);
            QStringList items;
            for (const std::string& item : state->items) items << ToQString(item);
            QStringList shown;
            for (int i = 0; i < combo->count(); ++i) shown << combo->itemText(i);
            if (items != shown) {
                combo->clear();
                combo->addItems(items);
            }
            if (combo->currentIndex() != state->selection) combo->setCurrentIndex(state->selection);
            if (combo->currentText() != text) combo->setEditText(text);
            break;
        }
    }
    widget->setGeometry(Place(row, *state, widget));
    // Qt would pass the focus on along the chain, perhaps to a device box where a
    // later Space unchecks a board: the window keeps it instead.
    if (QWidget* focus = focusWidget(); (!state->enabled || !state->visible) && focus != nullptr &&
                                        (focus == widget || widget->isAncestorOf(focus))) {
        setFocus(Qt::OtherFocusReason);
    }
    const bool appears = widget->isHidden() && state->visible;
    widget->setEnabled(state->enabled);
    widget->setVisible(state->visible);
    if (appears && row.kind == ControlKind::kPicture) KeepRunEndInView();
}

// The result picture appears at the end of a run: it and "Start" for the next one are
// scrolled into view, the picture first if both do not fit.
void ProductionWindow::KeepRunEndInView() {
    QWidget* start = Control(id::kStart);
    if (!start->isHidden()) scroll_->ensureWidgetVisible(start, kViewMargin, kViewMargin);
    for (ControlId picture : {id::kPassPicture, id::kFailPicture}) {
        if (!Control(picture)->isHidden())
            scroll_->ensureWidgetVisible(Control(picture), kViewMargin, kViewMargin);
    }
}

void ProductionWindow::RefreshProgress() {
    const ProgressState state = model_.Progress();
    progress_->setRange(state.minimum, state.maximum);
    progress_->setValue(state.position);
    const QString style = BarStyle(state.colour);
    if (progress_->styleSheet() != style) progress_->setStyleSheet(style);
    if (state.timer_running && !progress_timer_->isActive()) progress_timer_->start();
    if (!state.timer_running && progress_timer_->isActive()) progress_timer_->stop();
}

void ProductionWindow::RefreshWindow() {
    const WindowState state = model_.Window();
    setWindowTitle(ToQString(state.caption));
    const QSize size =
        state.size ? QSize(state.size->width, state.size->height)
                   : ToQRect(ToPixels({0, 0, kTemplateWidth, kTemplateHeight}, base_)).size();
    canvas_->setFixedSize(size);
    setMaximumSize(size);
    if (size != fitted_for_) {
        fitted_for_ = size;
        FitToScreen();
    }
}

void ProductionWindow::FitToScreen() {
    QSize room = canvas_->size();
    if (const QScreen* shown_on = screen(); shown_on != nullptr) {
        // The frame the window system draws around the window is known once it is shown.
        const QSize frame = isVisible() ? frameGeometry().size() - size() : QSize(0, 0);
        room = shown_on->availableGeometry().size() - frame;
    }
    resize(canvas_->size().boundedTo(room));
    if (const QScreen* shown_on = screen(); shown_on != nullptr && isVisible()) {
        const QRect available = shown_on->availableGeometry();
        if (!available.contains(frameGeometry())) move(available.topLeft());
    }
}

// --- Keys and closing -------------------------------------------------------------------

void ProductionWindow::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Escape:
            event->accept();  // no dialog keys: nothing is pressed, nothing closes
            return;
        default:
            QWidget::keyPressEvent(event);
    }
}

void ProductionWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!event->spontaneous()) FitToScreen();
}

void ProductionWindow::closeEvent(QCloseEvent* event) {
    if (!on_close_) {
        event->accept();
        return;
    }
    event->ignore();
    on_close_();
}

}  // namespace zeq::ui::qt

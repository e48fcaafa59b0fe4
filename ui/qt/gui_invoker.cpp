#include "ui/qt/gui_invoker.h"

#include <QMetaObject>
#include <QThread>

namespace zeq::ui::qt {

GuiInvoker::GuiInvoker() : anchor_(std::make_unique<QObject>()) {}

GuiInvoker::~GuiInvoker() = default;

bool GuiInvoker::OnGuiThread() const {
    return QThread::currentThread() == anchor_->thread();
}

void GuiInvoker::Post(std::function<void()> task) {
    QMetaObject::invokeMethod(anchor_.get(), std::move(task), Qt::QueuedConnection);
}

}  // namespace zeq::ui::qt

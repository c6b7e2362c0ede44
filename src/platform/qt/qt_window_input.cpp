#include "platform/qt/qt_window_view.h"

#include "media/picture_loader.h"
#include "platform/qt/qt_web_views.h"
#include "platform/qt/view_support.h"
#include "platform/qt/virtual_keys.h"

#include <QCloseEvent>
#include <QCursor>
#include <QFont>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QMoveEvent>
#include <QPainter>
#include <QRegion>
#include <QScrollBar>
#include <QStringList>
#include <QTextLayout>
#include <QToolTip>
#include <QWindow>

#include <algorithm>
#include <cmath>

namespace zindle::platform::qt {

using namespace view;

// ---- input -> model events ---------------------------------------------------------

bool QtWindowView::Reaches(const Control& control, const QPointF& pos) {
    return EffectivelyVisible(control) && Contains(control.AbsoluteGeometry(), pos) && ClipOf(control).contains(pos);
}

Control* QtWindowView::ControlAt(const QPointF& pos) const {
    const auto& stacking = model_.Stacking();
    for (auto it = stacking.rbegin(); it != stacking.rend(); ++it) {
        Control* control = *it;
        if (!Reaches(*control, pos) || !EffectivelyEnabled(*control)) continue;
        // A list, text or web box takes its own input; what lies beneath it gets none.
        return HasOwnWidget(control->Kind()) ? nullptr : control;
    }
    return nullptr;
}

void QtWindowView::Raise(EventKind kind, const Control& control, const QPointF& pos, int button) {
    ControlEvent e;
    e.kind = kind;
    e.control = control.Base();
    e.index = control.Index();
    const Geometry placed = control.AbsoluteGeometry();
    e.x = pos.x() - placed.left;
    e.y = pos.y() - placed.top;
    e.button = button;
    model_.Raise(e);
}

void QtWindowView::Press(Control* control, const QPointF& pos, Qt::MouseButton button, bool doubleClick) {
    if (control == nullptr) {
        focusPicture_ = nullptr;
        return;
    }
    if (pressed_ == nullptr) {
        pressed_ = control;
        pressedByDoubleClick_ = doubleClick;
    }
    focusPicture_ = FocusPictureOf(*control);
    Raise(doubleClick ? EventKind::DblClick : EventKind::MouseDown, *control, pos, ButtonNumber(button));
    if (model_.MoveRequests() != shownMoveRequests_) {
        shownMoveRequests_ = model_.MoveRequests();
        if (button == Qt::LeftButton) BeginUserMove();
    }
}

void QtWindowView::BeginUserMove() {
    // The desktop moves the window when it can; without a window manager (Xvfb) the view
    // follows the mouse itself until the button is released.
    userMoving_ = true;
    pressed_ = nullptr;
    QWindow* handle = windowHandle();
    if (handle != nullptr && handle->startSystemMove()) return;
    dragOffset_ = QCursor::pos() - pos();
    draggingSelf_ = true;
}

void QtWindowView::moveEvent(QMoveEvent* event) {
    // Where the user put the window is where the model has it, so the next placement by
    // the game (centring, say) is a change the view applies.
    if (userMoving_ && !syncing_) {
        Geometry g = model_.Geom();
        g.left = event->pos().x();
        g.top = event->pos().y();
        model_.SetGeometry(g);
        shownGeom_ = model_.Geom();
    }
    QWidget::moveEvent(event);
}

void QtWindowView::Release(const QPointF& pos, Qt::MouseButton button, Qt::MouseButtons stillHeld) {
    Control* control = pressed_;
    const bool byDoubleClick = pressedByDoubleClick_;
    if (stillHeld == Qt::NoButton) {
        pressed_ = nullptr;
        pressedByDoubleClick_ = false;
    }
    if (control == nullptr) return;
    Raise(EventKind::MouseUp, *control, pos, ButtonNumber(button));
    // A click is a left press and release on the same control; the release that ends a
    // double click is not another click.
    if (button == Qt::LeftButton && !byDoubleClick && Reaches(*control, pos) && EffectivelyEnabled(*control)) {
        Raise(EventKind::Click, *control, pos, 1);
    }
}

void QtWindowView::Move(Control* control, const QPointF& pos, Qt::MouseButtons held) {
    // While a button is down the pressed control follows the mouse, even outside itself.
    Control* target = pressed_ != nullptr ? pressed_ : control;
    if (target != nullptr) Raise(EventKind::MouseMove, *target, pos, ButtonMask(held));
}

void QtWindowView::mousePressEvent(QMouseEvent* event) {
    userMoving_ = false;
    Press(ControlAt(event->position()), event->position(), event->button(), false);
    event->accept();
}

void QtWindowView::mouseDoubleClickEvent(QMouseEvent* event) {
    Press(ControlAt(event->position()), event->position(), event->button(), true);
    event->accept();
}

void QtWindowView::mouseReleaseEvent(QMouseEvent* event) {
    if (draggingSelf_) {
        draggingSelf_ = false;
        userMoving_ = false;
        event->accept();
        return;
    }
    Release(event->position(), event->button(), event->buttons());
    event->accept();
}

void QtWindowView::mouseMoveEvent(QMouseEvent* event) {
    if (draggingSelf_) {
        if ((event->buttons() & Qt::LeftButton) == 0) {
            draggingSelf_ = false;
            userMoving_ = false;
        } else {
            move(QCursor::pos() - dragOffset_);
        }
        event->accept();
        return;
    }
    Move(ControlAt(event->position()), event->position(), event->buttons());
    event->accept();
}

void QtWindowView::KeyDown(const Control* control, const QKeyEvent& event) {
    const int code = VirtualKeyCode(event.key(), event.modifiers());
    if (code == 0) return;
    ControlEvent e;
    e.kind = EventKind::KeyDown;
    if (control != nullptr) {
        e.control = control->Base();
        e.index = control->Index();
    }
    e.key = code;
    e.ctrl = (event.modifiers() & Qt::ControlModifier) != 0;
    model_.Raise(e);
}

const Control* QtWindowView::FocusPictureOf(const Control& control) {
    // Pictures placed on a picture box (an animation on the table) take no focus of their
    // own: the outermost picture box under the press does.
    const Control* focus = nullptr;
    int depth = 0;
    for (const Control* c = &control; c != nullptr && depth < kMaxNesting; c = c->Container(), ++depth) {
        if (c->Kind() == ControlKind::Picture) focus = c;
    }
    return focus;
}

void QtWindowView::keyPressEvent(QKeyEvent* event) {
    // A key that a text box let through has been reported for that box already. Any
    // other key belongs to the picture box that took the last click, or to the window.
    if (ChildFor(focusWidget()) == nullptr) KeyDown(focusPicture_, *event);
    event->accept();
}

bool QtWindowView::eventFilter(QObject* watched, QEvent* event) {
    Child* child = ChildFor(watched);
    if (child == nullptr) return QWidget::eventFilter(watched, event);
    auto* source = static_cast<QWidget*>(watched);
    switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseMove: {
            const auto* me = static_cast<QMouseEvent*>(event);
            const QPointF pos = QPointF(source->mapTo(this, QPoint(0, 0))) + me->position();
            if (event->type() == QEvent::MouseButtonRelease) {
                Release(pos, me->button(), me->buttons());
            } else if (event->type() == QEvent::MouseMove) {
                Move(child->control, pos, me->buttons());
            } else {
                if (auto* list = qobject_cast<QListWidget*>(child->widget); list != nullptr) {
                    // The game reads the selection in the press's own handlers, before the
                    // list widget would have moved it.
                    const int row = list->indexAt(me->position().toPoint()).row();
                    if (row >= 0) {
                        child->control->SetListIndex(row);
                        child->shown.listIndex = child->control->ListIndex();
                    }
                }
                Press(child->control, pos, me->button(), event->type() == QEvent::MouseButtonDblClick);
            }
            break;
        }
        case QEvent::KeyPress:
            // Reported before the box edits its text, as the key goes down.
            KeyDown(child->control, *static_cast<QKeyEvent*>(event));
            break;
        default:
            break;
    }
    return false;  // the widget still does its own work
}

bool QtWindowView::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        const Control* control = ControlAt(help->pos());
        if (control != nullptr && !control->ToolTip().empty()) {
            QToolTip::showText(help->globalPos(), Utf8(control->ToolTip()), this, RectOf(control->AbsoluteGeometry()));
        } else {
            QToolTip::hideText();
            event->ignore();
        }
        return true;
    }
    return QWidget::event(event);
}

void QtWindowView::changeEvent(QEvent* event) {
    if (event->type() == QEvent::WindowStateChange && !syncing_) {
        // The user (or the desktop) minimised or restored the window: the model follows,
        // so the next sync does not take it back.
        const WindowState state = isMinimized() ? WindowState::Minimised : WindowState::Normal;
        if (model_.State() != state) {
            shownState_ = state;
            model_.StateChangedByUser(state);
        }
    }
    QWidget::changeEvent(event);
}

void QtWindowView::closeEvent(QCloseEvent* event) {
    // The game closes its windows itself: a close request from the desktop is refused
    // and handed to the model's owner, which may open its own way out.
    if (event->spontaneous()) {
        event->ignore();
        model_.CloseRequestedByUser();
        return;
    }
    QWidget::closeEvent(event);
}

}  // namespace zindle::platform::qt

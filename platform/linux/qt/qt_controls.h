// The standard controls on Qt Widgets: a panel is a plain QWidget in the
// button face colour, the combo box a non-editable QComboBox, the buttons
// QPushButton and QCheckBox, the speed button a flat QToolButton with the
// glyph's transparent colour cut out. Each control's objectName is its
// component name.
//
// Implements: IPanel, IComboBox, IButton, ICheckBox, ISpeedButton. Every
// handler runs through CatchAndShow. Lacks: tab order (Qt's focus chain
// follows creation order, which is the resource's order).
#pragma once

#include <QPointer>
#include <QWidget>

#include <memory>

#include "platform/application.h"
#include "platform/form_library.h"

class QComboBox;

namespace deskloop::linux_platform {

// Places one widget where the program says and deletes it with the control.
class WidgetHolder {
 public:
  WidgetHolder(QWidget* widget, const ControlDesc& desc);
  ~WidgetHolder();
  WidgetHolder(const WidgetHolder&) = delete;
  WidgetHolder& operator=(const WidgetHolder&) = delete;
  QWidget* Widget() const { return widget_; }
  void Place(const Bounds& b);

 private:
  QPointer<QWidget> widget_;
};

class QtPanel final : public IPanel {
 public:
  QtPanel(QWidget* parent, const ControlDesc& desc);
  void SetBounds(const Bounds& b) override { holder_.Place(b); }
  QWidget* Widget() const { return holder_.Widget(); }

 private:
  WidgetHolder holder_;
};

class QtComboBox final : public IComboBox {
 public:
  QtComboBox(IApplication& app, QWidget* parent, const ControlDesc& desc);
  void SetBounds(const Bounds& b) override { holder_.Place(b); }
  std::int32_t Count() override;
  bool Append(const std::string& text) override;
  void Clear() override;
  std::int32_t GetItemText(std::int32_t index, char* buffer, std::int32_t size) override;
  std::int32_t ItemIndex() override;
  void SetItemIndex(std::int32_t index) override;
  void SetOnSelect(Handler handler) override { onSelect_ = std::move(handler); }

 private:
  QComboBox* Box() const;
  IApplication& app_;
  WidgetHolder holder_;
  Handler onSelect_;
};

class QtButton final : public IButton {
 public:
  QtButton(IApplication& app, QWidget* parent, const ControlDesc& desc);
  void SetBounds(const Bounds& b) override { holder_.Place(b); }
  void SetOnClick(Handler handler) override { onClick_ = std::move(handler); }

 private:
  IApplication& app_;
  WidgetHolder holder_;
  Handler onClick_;
};

class QtCheckBox final : public ICheckBox {
 public:
  QtCheckBox(IApplication& app, QWidget* parent, const ControlDesc& desc, bool checked);
  void SetBounds(const Bounds& b) override { holder_.Place(b); }
  bool Checked() override;
  void SetChecked(bool checked) override;
  void SetOnClick(Handler handler) override { onClick_ = std::move(handler); }

 private:
  IApplication& app_;
  WidgetHolder holder_;
  Handler onClick_;
};

class QtSpeedButton final : public ISpeedButton {
 public:
  QtSpeedButton(IApplication& app, QWidget* parent, const ControlDesc& desc, const Glyph& glyph,
                bool flat);
  void SetBounds(const Bounds& b) override { holder_.Place(b); }
  void SetOnClick(Handler handler) override { onClick_ = std::move(handler); }

 private:
  IApplication& app_;
  WidgetHolder holder_;
  Handler onClick_;
};

}  // namespace deskloop::linux_platform

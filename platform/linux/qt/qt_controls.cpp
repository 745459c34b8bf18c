/*
 * Builds the Qt widgets behind the program's controls. WidgetHolder names, places and shows one
 * widget, and deletes it when the control goes. Each control class wraps one holder and connects
 * the widget's user-only signal to a stored handler, which runs through CatchAndShow. The combo
 * box keeps each entry's original bytes as item data and hands those bytes back, not the displayed
 * text. Speed buttons draw their glyph as an ARGB pixmap in which the glyph's transparent colour
 * gets zero alpha.
 */
#include "platform/linux/qt/qt_controls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QIcon>
#include <QImage>
#include <QPalette>
#include <QPixmap>
#include <QPushButton>
#include <QToolButton>

#include <algorithm>
#include <climits>
#include <cstring>

#include "platform/shared/text_buffer.h"

namespace deskloop::linux_platform {

namespace {

// Reads the glyph row by row from pixels, so pixels must hold width*height values, and at() throws
// rather than read past the end. Example: in a 16-wide glyph, pixel (x=3, y=2) is index 2*16+3 =
// 35.
QPixmap GlyphPixmap(const Glyph& glyph) {
  QImage image(glyph.width, glyph.height, QImage::Format_ARGB32);
  for (int y = 0; y < glyph.height; ++y) {
    for (int x = 0; x < glyph.width; ++x) {
      const std::uint32_t rgb = glyph.pixels.at(static_cast<std::size_t>(y * glyph.width + x));
      // The transparent colour gets zero alpha. Every other colour is made opaque by setting the
      // alpha byte, so 0x00FF00 becomes 0xFF00FF00.
      const QRgb value = rgb == glyph.transparent ? qRgba(0, 0, 0, 0) : (0xFF000000u | rgb);
      image.setPixel(x, y, value);
    }
  }
  return QPixmap::fromImage(image);
}

}  // namespace

WidgetHolder::WidgetHolder(QWidget* widget, const ControlDesc& desc) : widget_(widget) {
  widget->setObjectName(QString::fromStdString(desc.name));
  Place(desc.bounds);
  widget->show();
}

// widget_ is a QPointer, so if Qt has already deleted the widget with its parent, data() is null
// and the delete does nothing.
WidgetHolder::~WidgetHolder() { delete widget_.data(); }

void WidgetHolder::Place(const Bounds& b) {
  // Negative sizes are clamped to zero, and a holder whose widget is gone places nothing.
  if (widget_) widget_->setGeometry(b.left, b.top, std::max(b.width, 0), std::max(b.height, 0));
}

QtPanel::QtPanel(QWidget* parent, const ControlDesc& desc) : holder_(new QWidget(parent), desc) {
  QWidget* w = holder_.Widget();
  // A panel without bevel: a plain strip in the button face colour.
  QPalette p = w->palette();
  // The Window role takes the Button role's colour, and auto-fill makes Qt paint it instead of
  // letting the parent's background show through.
  p.setColor(QPalette::Window, p.color(QPalette::Button));
  w->setPalette(p);
  w->setAutoFillBackground(true);
}

QtComboBox::QtComboBox(IApplication& app, QWidget* parent, const ControlDesc& desc)
    : app_(app), holder_(new QComboBox(parent), desc) {
  // activated: the user's choice only, also of the entry already shown.
  QObject::connect(Box(), &QComboBox::activated, Box(), [this](int) {
    // The handler is looked up when the signal fires, so SetOnSelect may come after construction,
    // and an unset handler is skipped.
    if (onSelect_) CatchAndShow(app_, onSelect_);
  });
}

QComboBox* QtComboBox::Box() const { return static_cast<QComboBox*>(holder_.Widget()); }

std::int32_t QtComboBox::Count() { return Box()->count(); }

bool QtComboBox::Append(const std::string& text) {
  QComboBox* box = Box();
  // Refuses at maxCount or at INT_MAX entries, returning false, so the int count and indexes never
  // overflow.
  if (box->count() >= box->maxCount() || box->count() == INT_MAX) return false;
  const int before = box->count();
  // Entries keep the bytes they were given, as the item's data: file names
  // need not be valid UTF-8, and the program reads back what it stored.
  box->addItem(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())),
               QByteArray(text.data(), static_cast<qsizetype>(text.size())));
  // addItem selects the first entry of an empty box; the program selects.
  if (before == 0) box->setCurrentIndex(-1);
  // Success is judged by the count, so an addItem that added nothing reports false.
  return box->count() == before + 1;
}

void QtComboBox::Clear() { Box()->clear(); }

std::int32_t QtComboBox::GetItemText(std::int32_t index, char* buffer, std::int32_t size) {
  QComboBox* box = Box();
  // An index out of range returns -1 without touching buffer. Otherwise the stored bytes are
  // copied, so a name that is not valid UTF-8 comes back unchanged.
  if (index < 0 || index >= box->count()) return -1;
  const QByteArray bytes = box->itemData(index).toByteArray();
  return CopyToBuffer(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())),
                      buffer, size);
}

std::int32_t QtComboBox::ItemIndex() { return Box()->currentIndex(); }

void QtComboBox::SetItemIndex(std::int32_t index) {
  QComboBox* box = Box();
  // Any index out of range, such as count() or -2, clears the selection rather than reaching Qt.
  box->setCurrentIndex(index >= 0 && index < box->count() ? index : -1);
}

QtButton::QtButton(IApplication& app, QWidget* parent, const ControlDesc& desc)
    : app_(app), holder_(new QPushButton(QString::fromUtf8(desc.caption), parent), desc) {
  // The widget is the connection's context, so the connection ends when the widget is destroyed.
  QObject::connect(static_cast<QPushButton*>(holder_.Widget()), &QPushButton::clicked,
                   holder_.Widget(), [this] {
                     if (onClick_) CatchAndShow(app_, onClick_);
                   });
}

QtCheckBox::QtCheckBox(IApplication& app, QWidget* parent, const ControlDesc& desc, bool checked)
    : app_(app), holder_(new QCheckBox(QString::fromUtf8(desc.caption), parent), desc) {
  auto* box = static_cast<QCheckBox*>(holder_.Widget());
  // setChecked does not emit clicked, so the initial state never runs the handler.
  box->setChecked(checked);
  // clicked comes from the user only, after the state has flipped.
  QObject::connect(box, &QCheckBox::clicked, box, [this](bool) {
    if (onClick_) CatchAndShow(app_, onClick_);
  });
}

bool QtCheckBox::Checked() { return static_cast<QCheckBox*>(holder_.Widget())->isChecked(); }

void QtCheckBox::SetChecked(bool checked) {
  // A change from the program emits no clicked, so onClick_ does not run.
  static_cast<QCheckBox*>(holder_.Widget())->setChecked(checked);
}

QtSpeedButton::QtSpeedButton(IApplication& app, QWidget* parent, const ControlDesc& desc,
                             const Glyph& glyph, bool flat)
    : app_(app), holder_(new QToolButton(parent), desc) {
  auto* button = static_cast<QToolButton*>(holder_.Widget());
  // Auto-raise gives the flat look: no frame until the mouse is over the button.
  button->setAutoRaise(flat);
  button->setIcon(QIcon(GlyphPixmap(glyph)));
  // The icon is shown at the glyph's own size, so Qt does not scale it.
  button->setIconSize(QSize(glyph.width, glyph.height));
  QObject::connect(button, &QToolButton::clicked, button, [this] {
    if (onClick_) CatchAndShow(app_, onClick_);
  });
}

}  // namespace deskloop::linux_platform

/*
 * Turns the program's form and control requests into this platform's Qt classes and resolves font
 * requests to QFonts. Controls are parented to the widget of the QtForm or QtPanel passed in,
 * through an unchecked static_cast, so those arguments must be objects this library created. A
 * font's family is the requested one if installed, else the first proportional, non-private family
 * of the charset's writing system. Its size is the request's height taken as a pixel size.
 */
#include "platform/linux/qt/qt_form_library.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QString>

#include "platform/linux/mpv/mpv_player.h"
#include "platform/linux/name_bytes.h"
#include "platform/linux/qt/qt_application.h"
#include "platform/linux/qt/qt_controls.h"
#include "platform/linux/qt/qt_form.h"
#include "platform/linux/qt/qt_open_dialog.h"

namespace deskloop::linux_platform {

namespace {

constexpr std::int32_t kShiftJisCharset = 128;

QFontDatabase::WritingSystem WritingSystemOf(std::int32_t charset) {
  // Only these four charset values pick a writing system. Any other value returns Any, which
  // leaves the requested family to fontconfig.
  switch (charset) {
    case kShiftJisCharset: return QFontDatabase::Japanese;
    case 129: return QFontDatabase::Korean;
    case 134: return QFontDatabase::SimplifiedChinese;
    case 136: return QFontDatabase::TraditionalChinese;
    default: return QFontDatabase::Any;
  }
}

QString FamilyFor(const FontDesc& desc) {
  const QString requested = QString::fromUtf8(desc.name);
  // An installed family is used as asked, whatever the charset.
  if (QFontDatabase::hasFamily(requested)) return requested;
  const QFontDatabase::WritingSystem ws = WritingSystemOf(desc.charset);
  if (ws == QFontDatabase::Any) return requested;  // fontconfig substitutes
  const QStringList families = QFontDatabase::families(ws);
  // A proportional face stands in best for a proportional request.
  for (const QString& f : families)
    if (!QFontDatabase::isFixedPitch(f) && !QFontDatabase::isPrivateFamily(f)) return f;
  // If every family is fixed-pitch or private, the first one is taken. With no family for the
  // writing system, the request stands.
  return families.isEmpty() ? requested : families.front();
}

// parent must be a QtPanel, as CreatePanel makes. Any other IPanel here is undefined behaviour.
QWidget* WidgetOf(IPanel& panel) { return static_cast<QtPanel&>(panel).Widget(); }

}  // namespace

QFont ResolveFont(const FontDesc& desc) {
  QFont font(FamilyFor(desc));
  // A negative height is the character height in pixels; a positive one the
  // cell height, which Qt does not take: the nearest is the same pixel size.
  const int pixels = desc.height < 0 ? -desc.height : desc.height;
  // Example: height -12 and height 12 both give a 12-pixel font, while 0 keeps Qt's default size.
  if (pixels > 0) font.setPixelSize(pixels);
  return font;
}

std::int32_t QtFormLibrary::TextHeight(const FontDesc& font) {
  // Measures the resolved font, so a missing family is measured with the face that stands in for
  // it.
  return QFontMetrics(ResolveFont(font)).height();
}

std::unique_ptr<IForm> QtFormLibrary::CreateForm(const std::string& className,
                                                 const std::string& caption,
                                                 std::int32_t clientWidth,
                                                 std::int32_t clientHeight, const FontDesc& font) {
  // The font is resolved once here. The form sets it on its window, and child widgets inherit it.
  return std::make_unique<QtForm>(context_, app_, className, caption, clientWidth, clientHeight,
                                  ResolveFont(font));
}

std::unique_ptr<IPanel> QtFormLibrary::CreatePanel(IForm& form, const ControlDesc& desc) {
  // The panel becomes a child of the form's top-level widget, so form must be a QtForm.
  return std::make_unique<QtPanel>(static_cast<QtForm&>(form).Widget(), desc);
}

std::unique_ptr<IComboBox> QtFormLibrary::CreateComboBox(IPanel& parent, const ControlDesc& desc) {
  return std::make_unique<QtComboBox>(app_, WidgetOf(parent), desc);
}

std::unique_ptr<IButton> QtFormLibrary::CreateButton(IPanel& parent, const ControlDesc& desc) {
  return std::make_unique<QtButton>(app_, WidgetOf(parent), desc);
}

std::unique_ptr<ICheckBox> QtFormLibrary::CreateCheckBox(IPanel& parent, const ControlDesc& desc,
                                                         bool checked) {
  return std::make_unique<QtCheckBox>(app_, WidgetOf(parent), desc, checked);
}

std::unique_ptr<ISpeedButton> QtFormLibrary::CreateSpeedButton(IPanel& parent,
                                                               const ControlDesc& desc,
                                                               const Glyph& glyph, bool flat) {
  return std::make_unique<QtSpeedButton>(app_, WidgetOf(parent), desc, glyph, flat);
}

std::unique_ptr<IPlayerControl> QtFormLibrary::CreatePlayer(
    IForm& form, const ControlDesc& desc, std::span<const std::uint8_t> persistedState,
    IPlayerEvents& sink) {
  // The persisted state is copied into a vector passed by value, so the span need only live
  // through this call.
  return std::make_unique<MpvPlayer>(
      context_, windows_, app_, form.Handle(), desc.bounds,
      std::vector<std::uint8_t>(persistedState.begin(), persistedState.end()), sink);
}

std::unique_ptr<IOpenDialog> QtFormLibrary::CreateOpenDialog() {
  // Each call makes a fresh dialog object that holds no state of its own.
  return std::make_unique<QtOpenDialog>();
}

// Lossless for names that are not UTF-8 (name_bytes.h): the player gets
// the very bytes back.
std::u16string QtFormLibrary::ToWide(std::string_view text) { return NameBytesToUtf16(text); }

}  // namespace deskloop::linux_platform

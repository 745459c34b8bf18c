/*
 * Puts decoded PlayerSettings on a control one property at a time and records each property's name
 * and result in the order tried. The settings-object properties come first, then the player's own,
 * then captions, and last the URL with its position and marker. A missing settings object is
 * recorded once as "settings", and the later groups still run.
 */
#include "platform/win32/player/wmp_settings.h"

#include "platform/win32/player/bstr.h"
#include "platform/win32/player/com_ptr.h"

namespace deskloop::win32 {

namespace {
// VARIANT_TRUE is -1, not 1, so a C++ bool cannot be passed as it is.
VARIANT_BOOL Vb(bool b) { return b ? VARIANT_TRUE : VARIANT_FALSE; }
}  // namespace

std::vector<PropertyResult> ApplyPlayerSettings(IWMPPlayer4& player, const PlayerSettings& s) {
  std::vector<PropertyResult> out;
  auto note = [&](const char* name, HRESULT hr) { out.push_back({name, hr}); };
  // A text property with an empty value is skipped and leaves no entry in the results.
  auto text = [&](const char* name, const std::u16string& value, auto&& put) {
    if (value.empty()) return;
    Bstr b(value);
    note(name, put(b.Get()));
  };

  ComPtr<IWMPSettings> settings;
  const HRESULT got = player.get_settings(settings.Put());
  if (SUCCEEDED(got) && settings) {
    note("rate", settings->put_rate(s.rate));
    note("balance", settings->put_balance(s.balance));
    text("defaultFrame", s.defaultFrame, [&](BSTR b) { return settings->put_defaultFrame(b); });
    note("playCount", settings->put_playCount(s.playCount));
    note("autoStart", settings->put_autoStart(Vb(s.autoStart)));
    note("invokeURLs", settings->put_invokeURLs(Vb(s.invokeURLs)));
    text("baseURL", s.baseURL, [&](BSTR b) { return settings->put_baseURL(b); });
    note("volume", settings->put_volume(s.volume));
    note("mute", settings->put_mute(Vb(s.mute)));
    note("enableErrorDialogs", settings->put_enableErrorDialogs(Vb(s.enableErrorDialogs)));
  } else {
    // A call that succeeds but gives no object is recorded as E_POINTER.
    note("settings", FAILED(got) ? got : E_POINTER);
  }

  // uiMode is put even when empty, unlike the other text properties.
  note("uiMode", [&] {
    Bstr b(s.uiMode);
    return player.put_uiMode(b.Get());
  }());
  note("stretchToFit", player.put_stretchToFit(Vb(s.stretchToFit)));
  note("windowlessVideo", player.put_windowlessVideo(Vb(s.windowlessVideo)));
  note("enabled", player.put_enabled(Vb(s.enabled)));
  note("enableContextMenu", player.put_enableContextMenu(Vb(s.enableContextMenu)));
  note("fullScreen", player.put_fullScreen(Vb(s.fullScreen)));

  ComPtr<IWMPClosedCaption> captions;
  // Caption results are recorded only when the object exists; without it none of the four is tried
  // and no entry appears.
  if (SUCCEEDED(player.get_closedCaption(captions.Put())) && captions) {
    text("SAMIStyle", s.samiStyle, [&](BSTR b) { return captions->put_SAMIStyle(b); });
    text("SAMILang", s.samiLang, [&](BSTR b) { return captions->put_SAMILang(b); });
    text("SAMIFilename", s.samiFilename, [&](BSTR b) { return captions->put_SAMIFileName(b); });
    text("captioningID", s.captioningID, [&](BSTR b) { return captions->put_captioningId(b); });
  }

  // The position and marker belong to a media item; they apply only with a
  // URL in the state, which is set last so nothing starts before the rest.
  if (!s.url.empty()) {
    Bstr url(s.url);
    note("URL", player.put_URL(url.Get()));
    ComPtr<IWMPControls> controls;
    // The controls are asked for whatever put_URL returned, so position and marker may still be
    // tried after a refused URL.
    if (SUCCEEDED(player.get_controls(controls.Put())) && controls) {
      note("currentPosition", controls->put_currentPosition(s.currentPosition));
      note("currentMarker", controls->put_currentMarker(s.currentMarker));
    }
  }
  return out;
}

}  // namespace deskloop::win32

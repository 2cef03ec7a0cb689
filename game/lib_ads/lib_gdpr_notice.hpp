#pragma once
// The consent-notice service. Loading it starts it once per run; with no notice server on
// the desktop it shows nothing.
namespace game::lib_gdpr_notice {

void start();
bool started();

}  // namespace game::lib_gdpr_notice

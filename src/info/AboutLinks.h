#pragma once

// The two addresses the About window opens in the browser. Both live here so a
// release changes them in one place.
namespace about_links {

// The maker's web site.
inline constexpr char kMakerWebSite[] = "https://vexlo.example/";
// The donation page of the payment service.
inline constexpr char kDonationPage[] = "https://vexlo.example/donate";

}  // namespace about_links

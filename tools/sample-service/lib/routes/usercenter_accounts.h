#pragma once
// The sample service's account endpoints beyond login, under "/passport":
// the captcha picture and sign-up, the outside providers with their login
// and bind pages (and a page standing for the provider itself), unbinding,
// the bind list, sharing, the four profile updates and the avatar upload.
// Tests read what the service saw through these.
#include <map>
#include <string>
#include <vector>

namespace sample::usercenter {

// The code drawn on the last captcha picture handed to that gid ("" when none).
std::string lastAuthCode(const std::string& gid);

// What the avatar upload found in the form it received.
struct AvatarUpload {
    std::string passport;
    int fileParts = 0;    // parts that carry a file
    int otherParts = 0;   // plain fields
    std::string name;     // of the file part
    std::string fileName; // its filename parameter
    std::string contentType;
    bool isJpeg = false;
    int width = 0; // pixels, from the JPEG's frame header
    int height = 0;
};
std::vector<AvatarUpload> avatarUploads();

// The providers the passport is bound to, in the order they were bound.
std::vector<std::string> bindings(const std::string& passport);
void bindProvider(const std::string& passport, const std::string& provider);

// The outside accounts the provider pages log in: one per provider, with a
// nickname holding "&" and "<" ("R&D <小组>").
std::string providerAccountPassport(const std::string& provider);

// Forgets captchas, bindings, shares and uploads (reset() calls it).
void resetAccountExtras();

} // namespace sample::usercenter

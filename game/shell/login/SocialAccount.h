#pragma once
// The social sign-in service (Facebook on phones, the development identity
// provider on desktops) as the shell's scenes and popups reach it. Set once at
// start-up by whoever builds the platform services; tests set their own.
namespace quill {
namespace platform {
class SocialLogin;
}

class SocialAccount {
  public:
    // Not owned; nullptr when the build has no social sign-in.
    static void Set(platform::SocialLogin* social);
    static platform::SocialLogin* Get();
    // Signs out when someone is signed in; nothing otherwise.
    static void LogOut();
    // Someone is signed in now (with a token that has not run out).
    static bool IsLoggedIn();
};

}  // namespace quill

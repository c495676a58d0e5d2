#pragma once
// The engine's bridge to the Android runtime, as far as sharing a text needs it: class handles,
// objects made by class name, static fields, instance and static calls. The program's bridge is
// simulated: it records every step in order and understands the one thing the game does with
// it, a share through the share sheet, which it keeps and shows to the player.

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace services {

// A class or an object on the other side; 0 is none.
struct JavaHandle {
    std::uint32_t id = 0;
    explicit operator bool() const { return id != 0; }
};

using JavaArg = std::variant<std::string, JavaHandle>;

class AndroidBridge {
  public:
    virtual ~AndroidBridge() = default;
    // False inside the editor, where there is no Android runtime to reach.
    virtual bool available() const = 0;
    virtual JavaHandle findClass(std::string_view className) = 0;
    virtual JavaHandle newObject(std::string_view className) = 0;
    virtual std::string getStaticString(JavaHandle cls, std::string_view field) = 0;
    virtual JavaHandle getStaticObject(std::string_view className, std::string_view field) = 0;
    virtual void call(JavaHandle object, std::string_view method, std::vector<JavaArg> args) = 0;
    virtual JavaHandle callStaticObject(JavaHandle cls, std::string_view method,
                                        std::vector<JavaArg> args) = 0;
};

// A share as the share sheet shows it.
struct Share {
    std::string subject;
    std::string text;
    std::string package;  // the app the share goes to, or "" for any
    std::string chooserTitle;
};

// The simulated bridge's record.
class SimulatedAndroidBridge : public AndroidBridge {
  public:
    bool available() const override { return available_; }
    JavaHandle findClass(std::string_view className) override;
    JavaHandle newObject(std::string_view className) override;
    std::string getStaticString(JavaHandle cls, std::string_view field) override;
    JavaHandle getStaticObject(std::string_view className, std::string_view field) override;
    void call(JavaHandle object, std::string_view method, std::vector<JavaArg> args) override;
    JavaHandle callStaticObject(JavaHandle cls, std::string_view method,
                                std::vector<JavaArg> args) override;

    // Every step, in order, as one readable line each ("new android.content.Intent -> #2").
    const std::vector<std::string>& steps() const { return steps_; }
    // Every share started, oldest first; the last one is what the player sees until dismissed.
    const std::vector<Share>& shares() const { return shares_; }
    bool shareShowing() const { return showing_; }
    void dismissShare() { showing_ = false; }
    void setAvailable(bool on) { available_ = on; }
    void reset() { *this = SimulatedAndroidBridge{}; }

  private:
    struct Object {
        std::string className;
        bool isClass = false;
        // An intent's state; a chooser keeps the intent it wraps and its title.
        std::string action, type, package, subject, text, title;
        std::uint32_t wrapped = 0;
    };
    JavaHandle add(Object o);
    Object* get(JavaHandle h);
    std::string describe(const JavaArg& a) const;

    std::vector<Object> objects_;  // handle id - 1
    std::vector<std::string> steps_;
    std::vector<Share> shares_;
    bool available_ = true;
    bool showing_ = false;
};

AndroidBridge& androidBridge();
void setAndroidBridge(AndroidBridge* bridge);  // null restores the simulated one
SimulatedAndroidBridge& simulatedAndroidBridge();

}  // namespace services

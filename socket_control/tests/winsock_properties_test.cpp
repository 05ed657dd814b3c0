#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "socket_control/other_uses/property_bag.h"
#include "socket_control/winsock.h"

namespace quillpost {
namespace {

// A property store in memory that remembers the order in which keys were asked for.
class MemoryPropertyBag : public PropertyBag {
  public:
    using Values = std::map<std::string, TypedValue, std::less<>>;

    explicit MemoryPropertyBag(Values values = {}) : values_(std::move(values)) {}

    const Values& Stored() const { return values_; }
    const std::vector<std::string>& Asked() const { return asked_; }

  protected:
    void Store(std::string_view name, const TypedValue& value) override {
        values_.insert_or_assign(std::string(name), value);
    }
    std::optional<TypedValue> Find(std::string_view name) const override {
        asked_.emplace_back(name);
        auto found = values_.find(name);
        return found == values_.end() ? std::nullopt : std::optional(found->second);
    }

  private:
    Values values_;
    mutable std::vector<std::string> asked_;
};

struct PropertyCase {
    const char* name;
    MemoryPropertyBag::Values stored;
    int32_t localPort;
    int32_t protocol;
    std::string remoteHost;
    int32_t remotePort;
    MemoryPropertyBag::Values written;  // what saving the restored control writes
};

void PrintTo(const PropertyCase& row, std::ostream* out) {
    *out << row.name;
}

const std::vector<std::string> kKeyOrder = {"LocalPort", "Protocol", "RemoteHost", "RemotePort"};

class WinsockProperties : public ::testing::TestWithParam<PropertyCase> {};

TEST_P(WinsockProperties, RestoreThenSave) {
    const PropertyCase& c = GetParam();
    MemoryPropertyBag layout(c.stored);
    Winsock control;
    control.ReadProperties(layout);
    EXPECT_EQ(layout.Asked(), kKeyOrder);
    EXPECT_EQ(control.LocalPort(), c.localPort);
    EXPECT_EQ(control.Protocol(), c.protocol);
    EXPECT_EQ(control.RemoteHost(), c.remoteHost);
    EXPECT_EQ(control.RemotePort(), c.remotePort);

    MemoryPropertyBag saved;
    control.WriteProperties(saved);
    EXPECT_EQ(saved.Stored(), c.written);
}

INSTANTIATE_TEST_SUITE_P(
    EdgeCases, WinsockProperties,
    ::testing::Values(
        PropertyCase{"NoKeysStoredGivesDefaultsAndSavesNothing", {}, 0, 0, "", 0, {}},
        PropertyCase{"TextThatIsANumber",
                     {{"LocalPort", std::string("8080")}},
                     8080,
                     0,
                     "",
                     0,
                     {{"LocalPort", int32_t{8080}}}},
        PropertyCase{"TextThatIsNoNumber", {{"LocalPort", std::string("port")}}, 0, 0, "", 0, {}},
        PropertyCase{"NumberInFrontOfText",
                     {{"RemotePort", std::string(" 2 5 mail")}},
                     0,
                     0,
                     "",
                     25,
                     {{"RemotePort", int32_t{25}}}},
        PropertyCase{"HalfRoundsToEven",
                     {{"LocalPort", 2.5}, {"RemotePort", std::string("3.5")}},
                     2,
                     0,
                     "",
                     4,
                     {{"LocalPort", int32_t{2}}, {"RemotePort", int32_t{4}}}},
        PropertyCase{"ProtocolOneIsUdp",
                     {{"Protocol", int32_t{1}}},
                     0,
                     sckUDPProtocol,
                     "",
                     0,
                     {{"Protocol", int32_t{1}}}},
        PropertyCase{"RemotePortOnlyWritesOnlyRemotePort",
                     {{"RemotePort", int16_t{25}}},
                     0,
                     0,
                     "",
                     25,
                     {{"RemotePort", int32_t{25}}}},
        PropertyCase{"RemoteHostText",
                     {{"RemoteHost", std::string("mail.localhost")}},
                     0,
                     0,
                     "mail.localhost",
                     0,
                     {{"RemoteHost", std::string("mail.localhost")}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WinsockProperties, AboutChangesNothing) {
    Winsock control;
    control.About();
    EXPECT_EQ(control.State(), sckClosed);
    EXPECT_EQ(control.SocketHandle(), -1);
}

}  // namespace
}  // namespace quillpost

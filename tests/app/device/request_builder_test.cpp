// The protocol generation behind the device manager's requests: chosen with the device type.
#include "connect_log.h"
#include "device_test_support.h"
#include "device_type.h"
#include "request_builder.h"

namespace varnok_test {
namespace {

using Varnok::RequestBuilder;
using Strings = std::vector<std::string>;

class Generation : public DeviceFixture {};

// Device type 1 speaks the new protocol, every other the old; the pages' predicate and the
// builder the requests use follow the type.
TEST_F(Generation, ChosenByTheDeviceType) {
    const struct {
        int deviceType;
        bool isNew;
    } cases[] = {{0, false}, {1, true},  {2, false}, {3, false},
                 {4, false}, {5, false}, {9, false}, {-1, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.deviceType);
        const RequestBuilder& builder =
            RequestBuilder::forDeviceType(Varnok::toDeviceType(c.deviceType));
        EXPECT_EQ(builder.isNewProtocol(), c.isNew);
        EXPECT_EQ(&builder,
                  c.isNew ? &Varnok::newProtocolRequests() : &Varnok::oldProtocolRequests());
        dm->setDeviceType(c.deviceType);
        // A value the list does not name comes back as it was set.
        EXPECT_EQ(dm->deviceType(), c.deviceType);
        EXPECT_EQ(dm->isNewProtocolReceiver(), c.isNew);
        EXPECT_EQ(dm->isOldProtocolReceiver(), !c.isNew);
        EXPECT_EQ(dm->hasNmeaOutputQuery(), c.isNew);  // no firmware flags before an answer
    }
}

// Each named type is the connection page's value of that name.
TEST(DeviceTypes, EachIsTheConnectionPagesValueOfItsName) {
    using Varnok::DeviceType;
    const struct {
        DeviceType type;
        int value;
        const char* name;
    } types[] = {
        {DeviceType::SurveyRtk, 0, "Survey RTK"}, {DeviceType::PocketGnss, 1, "Pocket GNSS"},
        {DeviceType::P47, 2, "P47 Series"},       {DeviceType::D38k, 3, "D38K Series"},
        {DeviceType::P62, 4, "P62+/P315+"},       {DeviceType::MarineRtk, 5, "Marine RTK"}};
    for (const auto& t : types) {
        EXPECT_EQ(Varnok::toCode(t.type), t.value) << t.name;
        EXPECT_EQ(Varnok::toDeviceType(t.value), t.type) << t.name;
        EXPECT_EQ(Varnok::ConnectLog::deviceTypeName(t.value).toStdString(), t.name);
    }
}

// A type set while connected rules the next request at once.
TEST_F(Generation, ATypeSetWhileConnectedRulesTheNextRequest) {
    ASSERT_TRUE(connectTcp(1));
    fake.script->clear();
    taken(dm->disconnectNetLink());
    dm->setDeviceType(2);
    taken(dm->disconnectNetLink());
    dm->sendQxMdl(false);
    dm->setDeviceType(1);
    dm->sendQxMdl(false);
    EXPECT_EQ(fake.script->lines(), (Strings{"Send_NetLink_Connect(false)", "Send_Gprs_DisConct()",
                                             "Send_QxMdl(2)", "Send_QxMdl(3)"}));
}

}  // namespace
}  // namespace varnok_test

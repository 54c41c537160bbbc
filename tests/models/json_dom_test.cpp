// The listing's records read straight from a parsed document give what reading the JSON values
// gives: the same record, or the same failure with the same message; where only the values can
// tell, the document reader says so instead of guessing.
#include "models/device.h"
#include "models/group_model.h"
#include "models/json_document.h"
#include "models/json_dom.h"
#include "models/model_error.h"
#include "models/wg_config_model.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// onlyValuesTell is set when the document reader declined with NeedsPlainRead rather than giving a
// record or a failure.
struct Outcome {
    std::string value; // the record written back, or "failed: " and the message
    bool onlyValuesTell = false;
};

// The record is read from the simdjson tree and written back with toJson().dump(), so both
// readers' results compare as text.
template <typename T>
Outcome fromDocument(const std::string &text)
{
    simdjson::dom::parser parser;
    simdjson::dom::element root;
    EXPECT_EQ(parser.parse(text).get(root), simdjson::SUCCESS) << text;
    try {
        return {T::fromDom(root)->toJson().dump()};
    } catch (const zelvo::json::NeedsPlainRead &) {
        return {{}, true};
    } catch (const ModelReadError &e) {
        return {std::string("failed: ") + e.what()};
    }
}

// The same read through the parsed JSON values; this path never reports onlyValuesTell.
template <typename T>
Outcome fromValues(const std::string &text)
{
    try {
        return {T::fromJson(zelvo::json::parse(text))->toJson().dump()};
    } catch (const ModelReadError &e) {
        return {std::string("failed: ") + e.what()};
    }
}

// Binds both readers of one record type, so a single table can mix Device, WgConfigModel and
// GroupModel cases.
struct Case {
    const char *name;
    std::function<Outcome(const std::string &)> document;
    std::function<Outcome(const std::string &)> values;
    std::string json;
    bool onlyValuesTell = false;
};

template <typename T>
Case of(const char *name, std::string json, bool onlyValuesTell = false)
{
    return {name, fromDocument<T>, fromValues<T>, std::move(json), onlyValuesTell};
}

// A device with nested records, flag maps, an any-map holding a list and a null, a list of peers,
// a non-ASCII name, an escaped character and newline, and an unknown key.
const std::string kDevice = R"({"deviceID": "d1", "deviceInfo": {"name": "Laptop é", "model": "windows - x"},
  "nickname": "n\u00e9\n", "isUser": false, "edPubKey": "e", "wgPubKey": "w", "ipDevice": "10.8.0.2",
  "cert": {"data": "a", "dataHash": "b", "signature": "c"},
  "exitNode": {"listenPort": "51820", "publicIp": "198.51.100.1", "isInUse": true,
               "peers": {"d2": {"publicKey": "k", "allowedIPs": "10.8.0.3/32"}}},
  "broadcastedAsExitNode": true, "isVPN": false, "vmID": "vm", "vmRegion": "eu",
  "wgConfig": {"interface": {"address": "10.8.0.2/32", "listenPort": 51820, "dns": "1.1.1.1"},
               "peers": [{"publicKey": "p", "endpoint": "h:1", "allowedIPs": "0.0.0.0/0"}]},
  "groupIDs": {"h1": true, "h2": false}, "groupAdminIDs": {"h1": true, "h2": {"nested": [1, "x", null]}},
  "isNetworkAdmin": true, "unknown": {"ignored": [1, 2]}})";

// Wraps the devices text in a hub record. By default createdAt is an integer and updatedAt a text;
// a case can pass other times.
std::string hub(const std::string &devices, const std::string &times = R"("createdAt": 1700000000000, "updatedAt": "17")")
{
    return R"({"groupID": "h1", "networkID": "n1", "groupName": "Hub", )" + times
        + R"(, "admins": {"d1": true}, "devices": )" + devices + "}";
}

} // namespace

TEST(RecordsFromDocument, GiveWhatTheJsonValuesGive)
{
    const std::vector<Case> table = {
        of<Device>("a full device", kDevice),
        of<Device>("keys in another order, unknown keys and nulls",
                   R"({"isNetworkAdmin": null, "zzz": 1, "ipDevice": "10.8.0.9", "deviceID": "d9", "cert": null})"),
        of<Device>("a key given twice: the last wins", R"({"deviceID": "first", "isUser": true, "deviceID": "last"})"),
        of<Device>("a key given twice, the last null", R"({"deviceID": "first", "deviceID": null})"),
        of<Device>("an empty record", "{}"),
        of<Device>("not a map", "[1]"),
        of<Device>("a text that is a number", R"({"deviceID": 12})"),
        of<Device>("a flag that is a text", R"({"isUser": "true"})"),
        of<Device>("a flag map with a text", R"({"groupIDs": {"h1": "yes"}})"),
        of<Device>("a flag map that is a list", R"({"groupIDs": [true]})"),
        of<Device>("an any-map that is a text", R"({"groupAdminIDs": "h1"})"),
        of<Device>("a nested record that is not a map", R"({"deviceInfo": "Laptop"})"),
        of<Device>("a nested record without a required key", R"({"cert": {"data": "a", "signature": "c"}})"),
        of<Device>("a nested list with a text", R"({"wgConfig": {"interface": {"address": "a", "listenPort": 1}, "peers": ["p"]}})"),
        of<Device>("a nested list that is a map", R"({"wgConfig": {"interface": {"address": "a", "listenPort": 1}, "peers": {}}})"),
        of<Device>("a peer map with a list", R"({"exitNode": {"peers": {"d2": []}}})"),
        of<Device>("a nested failure after a good field", R"({"deviceID": "d1", "exitNode": {"isInUse": 1}})"),
        of<WgConfigModel>("integers: negative, zero written -0",
                          R"({"interface": {"address": "a", "listenPort": -0}, "peers": []})"),
        of<WgConfigModel>("an integer that is a real", R"({"interface": {"address": "a", "listenPort": 1.0}, "peers": []})"),
        of<WgConfigModel>("an integer past 64 bits", R"({"interface": {"address": "a", "listenPort": 9223372036854775808}, "peers": []})"),
        of<WgConfigModel>("the largest integer", R"({"interface": {"address": "a", "listenPort": 9223372036854775807}, "peers": []})"),
        of<WgConfigModel>("an integer that is a text", R"({"interface": {"address": "a", "listenPort": "1"}, "peers": []})"),
        of<GroupModel>("a hub with devices", hub("{\"d1\": " + kDevice + ", \"d2\": {\"deviceID\": \"d2\"}}")),
        of<GroupModel>("times as reals, texts and null", hub("{}", R"("createdAt": 1.5e3, "updatedAt": null)")),
        of<GroupModel>("times as a map and a flag", hub("{}", R"("createdAt": {"a": 1}, "updatedAt": true)")),
        of<GroupModel>("a device that is not a map", hub(R"({"d1": {"deviceID": "d1"}, "d2": 5})")),
        of<GroupModel>("a failing device", hub(R"({"d1": {"deviceID": ["d1"]}})")),
        of<GroupModel>("without its name", R"({"groupID": "h1", "networkID": "n1", "devices": {}})"),
        // Only the values keep just the last of a map's repeated key, or tell a zero's sign.
        of<GroupModel>("a device listed twice", hub(R"({"d1": 5, "d1": {"deviceID": "d1"}})"), true),
        of<Device>("a flag map with a key twice", R"({"groupIDs": {"h1": true, "h1": false}})", true),
        of<Device>("an any-map holding a zero", R"({"groupAdminIDs": {"h1": 0}})", true),
        of<GroupModel>("a negative zero time", hub("{}", R"("createdAt": -0.0, "updatedAt": 1)"), true),
    };
    // The document reader must decline exactly where the case expects it. Wherever it does read,
    // its text (a record, or "failed: " and the message) must equal the values reader's.
    for (const Case &c : table) {
        const Outcome document = c.document(c.json);
        EXPECT_EQ(document.onlyValuesTell, c.onlyValuesTell) << c.name;
        if (!c.onlyValuesTell)
            EXPECT_EQ(document.value, c.values(c.json).value) << c.name;
    }
}

TEST(RecordsFromDocument, ADocumentKeepsALargeTextParsedAndGivesTheSameValues)
{
    // Holds a repeated key and two negative zeros, the cases where reading the values differs from
    // reading the document.
    const std::string small = R"({"a": [1, -0, 2.5, "x"], "b": {"c": null}, "a": true, "zero": -0})";
    // The padding makes the text at least kKeptParsedFrom bytes long, so only this text is kept
    // parsed.
    std::string large = "{\"pad\": \"" + std::string(std::size_t(zelvo::json::Document::kKeptParsedFrom), 'x')
        + "\", \"devices\": " + kDevice + ", \"zero\": -0}";
    for (const std::string &text : {small, large}) {
        auto document = zelvo::json::Document::parse(QByteArray::fromStdString(text));
        // Only the large text is longer than the small one, so only it must keep a root.
        EXPECT_EQ(document.root() != nullptr, text.size() > small.size());
        EXPECT_TRUE(document.isObject());
        const Json values = document.takeJson();
        const Json plain = zelvo::json::parsePlain(text);
        EXPECT_EQ(values.dump(), plain.dump());
        // -0 must come out with the same unsigned-ness from both readers, not just the same dump.
        EXPECT_EQ(values["zero"].is_number_unsigned(), plain["zero"].is_number_unsigned());
    }
    // What is not JSON, or nests too deep, is refused kept parsed or not.
    for (const std::string &text : {std::string("{\"a\": }"), std::string(100, '[') + std::string(100, ']')}) {
        // Both forms are forced for each text, so rejection does not depend on the size rule.
        for (auto form : {zelvo::json::Document::Form::bySize, zelvo::json::Document::Form::keptParsed})
            EXPECT_TRUE(zelvo::json::Document::parse(QByteArray::fromStdString(text), form).isDiscarded()) << text;
    }
}

/*
 * Checks the built VST3 bundle through the raw SDK interfaces against fixed expectations. These
 * cover factory information, the three classes in each info form, the controller the component
 * names, the parameters with their defaults, the single program list, buses, sample sizes, speaker
 * arrangements and a state round trip. One module is loaded for the whole suite. Each test builds
 * its own PluginInstance from it, so instance state does not carry from one test to the next.
 */
#include "Vst3Module.h"

#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstunits.h>
#include <pluginterfaces/vst/vstspeaker.h>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

using namespace Steinberg;

namespace
{
const char* const vendor = "Tovren Audio International";
const char* const pluginName = "QRV Vocal Preamp";

// Copies each UTF-16 unit, up to the terminating zero, into one char holding its low byte.
std::string toUtf8 (const char16* text)
{
    std::string result;
    for (; *text != 0; ++text)
        result += (char) *text; // every expected text here is ASCII
    return result;
}

// Writes each 32-bit word most significant byte first, so four words fill the 16 bytes; the word
// 0x01020304 gives bytes 01 02 03 04.
std::array<uint8_t, 16> cidBytes (std::initializer_list<uint32_t> words)
{
    std::array<uint8_t, 16> bytes {};
    size_t i = 0;
    for (auto word : words)
        for (int shift = 24; shift >= 0; shift -= 8)
            bytes[i++] = (uint8_t) (word >> shift);
    return bytes;
}

class Vst3Bundle : public ::testing::Test
{
protected:
    // The module is static, loaded once before the first test of the suite and released after the
    // last.
    static void SetUpTestSuite() { module = std::make_unique<Vst3Module> (QRV_VST3_BUNDLE); }
    static void TearDownTestSuite() { module.reset(); }

    static std::unique_ptr<Vst3Module> module;
};

std::unique_ptr<Vst3Module> Vst3Bundle::module;

struct ClassRow
{
    const char* category;
    const char* subCategories;
    std::array<uint8_t, 16> cid;
};

// Rows follow factory index order: 0 component, 1 controller, 2 compatibility class; row 1 also
// serves as the controller ID the component must name.
const ClassRow classTable[] = {
    { "Audio Module Class", "Fx", cidBytes ({ 0xABCDEF01, 0x9182FAEB, 0x5456524E, 0x56505245 }) },
    { "Component Controller Class", "Fx", cidBytes ({ 0xABCDEF01, 0x1234ABCD, 0x5456524E, 0x56505245 }) },
    { "Plugin Compatibility Class", "", cidBytes ({ 0xABCDEF01, 0xC0DEF00D, 0x5456524E, 0x56505245 }) },
};
} // namespace

TEST_F (Vst3Bundle, FactoryInfo)
{
    PFactoryInfo info {};
    ASSERT_EQ (module->factory()->getFactoryInfo (&info), kResultOk);
    EXPECT_STREQ (info.vendor, vendor);
    EXPECT_STREQ (info.url, "https://www.tovren-audio.com");
    EXPECT_STREQ (info.email, "support@tovren-audio.com");
    EXPECT_EQ (info.flags, 16);
}

TEST_F (Vst3Bundle, ExactlyThreeClassesInOrderInEveryForm)
{
    auto* factory = module->factory();
    ASSERT_EQ (factory->countClasses(), 3);

    // FUnknownPtr queries the factory for each newer interface and is null when the factory lacks
    // it, which the asserts below catch.
    FUnknownPtr<IPluginFactory2> factory2 (factory);
    FUnknownPtr<IPluginFactory3> factory3 (factory);
    ASSERT_TRUE (factory2);
    ASSERT_TRUE (factory3);

    for (int i = 0; i < 3; ++i)
    {
        SCOPED_TRACE (i);
        const auto& row = classTable[i];

        PClassInfo basic {};
        ASSERT_EQ (factory->getClassInfo (i, &basic), kResultOk);
        EXPECT_STREQ (basic.category, row.category);
        EXPECT_STREQ (basic.name, pluginName);
        EXPECT_EQ (basic.cardinality, 0x7FFFFFFF);
        EXPECT_EQ (std::memcmp (basic.cid, row.cid.data(), 16), 0);

        PClassInfo2 extended {};
        ASSERT_EQ (factory2->getClassInfo2 (i, &extended), kResultOk);
        EXPECT_STREQ (extended.category, row.category);
        EXPECT_STREQ (extended.name, pluginName);
        EXPECT_STREQ (extended.subCategories, row.subCategories);
        EXPECT_STREQ (extended.vendor, vendor);
        EXPECT_STREQ (extended.version, "1.0.0");
        EXPECT_STREQ (extended.sdkVersion, "VST 3.7.12");
        EXPECT_EQ (extended.classFlags, 0u);
        EXPECT_EQ (extended.cardinality, 0x7FFFFFFF);
        EXPECT_EQ (std::memcmp (extended.cid, row.cid.data(), 16), 0);

        PClassInfoW wide {};
        ASSERT_EQ (factory3->getClassInfoUnicode (i, &wide), kResultOk);
        EXPECT_STREQ (wide.category, row.category);
        // In the wide form the name, vendor and versions are UTF-16 and go through toUtf8, while
        // category and subCategories stay 8-bit strings.
        EXPECT_EQ (toUtf8 (wide.name), pluginName);
        EXPECT_STREQ (wide.subCategories, row.subCategories);
        EXPECT_EQ (toUtf8 (wide.vendor), vendor);
        EXPECT_EQ (toUtf8 (wide.version), "1.0.0");
        EXPECT_EQ (toUtf8 (wide.sdkVersion), "VST 3.7.12");
        EXPECT_EQ (wide.classFlags, 0u);
        EXPECT_EQ (std::memcmp (wide.cid, row.cid.data(), 16), 0);
    }

    PClassInfo beyond {};
    // Index 3, one past the last class, must be refused.
    EXPECT_NE (factory->getClassInfo (3, &beyond), kResultOk);
}

TEST_F (Vst3Bundle, ComponentNamesTheControllerClass)
{
    PluginInstance plugin (*module);
    TUID controllerId {};
    ASSERT_EQ (plugin.component->getControllerClassId (controllerId), kResultOk);
    EXPECT_EQ (std::memcmp (controllerId, classTable[1].cid.data(), 16), 0);
}

TEST_F (Vst3Bundle, SixParametersWithTheirIdsAndBypassLast)
{
    // Rows are in parameter-index order, and each ID is compared as a plain number.
    struct Row { Vst::ParamID id; const char* title; bool bypass; };
    const Row rows[] = {
        { 0x2B6BE7C0, "E", false }, { 0x0001A65C, "M", false }, { 0x05FB57CA, "I", false },
        { 0x44111901, "O", false }, { 0x0683094A, "S", false }, { 0x62797073, "Bypass", true },
    };

    PluginInstance plugin (*module);
    ASSERT_EQ (plugin.controller->getParameterCount(), 6);
    for (int i = 0; i < 6; ++i)
    {
        SCOPED_TRACE (rows[i].title);
        Vst::ParameterInfo info {};
        ASSERT_EQ (plugin.controller->getParameterInfo (i, info), kResultOk);
        EXPECT_EQ (info.id, rows[i].id);
        EXPECT_EQ (toUtf8 (info.title), rows[i].title);
        EXPECT_EQ (toUtf8 (info.units), "");
        EXPECT_TRUE (info.flags & Vst::ParameterInfo::kCanAutomate);
        // Only the last row may carry the bypass flag, and it must carry it.
        EXPECT_EQ ((info.flags & Vst::ParameterInfo::kIsBypass) != 0, rows[i].bypass);
    }

    // Defaults as the host sees them, normalised: on, 0, 0, 0, 0.65 (normalised 0), bypass off.
    const double defaults[] = { 1.0, 0.0, 0.0, 0.0, 0.0, 0.0 };
    // defaults[i] belongs to rows[i].id; EXPECT_DOUBLE_EQ allows only a few units in the last
    // place.
    for (int i = 0; i < 6; ++i)
        EXPECT_DOUBLE_EQ (plugin.controller->getParamNormalized (rows[i].id), defaults[i]) << rows[i].title;
}

// Hosts and Steinberg's validator read the one program through the controller's unit information;
// a program without a name shows as a blank menu entry and fails validation.
TEST_F (Vst3Bundle, OneProgramListWithOneNamedProgram)
{
    PluginInstance plugin (*module);
    FUnknownPtr<Vst::IUnitInfo> units (plugin.controller);
    ASSERT_TRUE (units);
    ASSERT_EQ (units->getProgramListCount(), 1);

    Vst::ProgramListInfo list {};
    ASSERT_EQ (units->getProgramListInfo (0, list), kResultOk);
    EXPECT_EQ (list.programCount, 1);
    EXPECT_NE (toUtf8 (list.name), "");

    Vst::String128 name {};
    // The program name is looked up by the list ID reported above, not by index 0.
    ASSERT_EQ (units->getProgramName (list.id, 0, name), kResultOk);
    EXPECT_EQ (toUtf8 (name), "Default");
}

TEST_F (Vst3Bundle, AudioBusesOnlyAndNoEventBuses)
{
    PluginInstance plugin (*module);
    EXPECT_EQ (plugin.component->getBusCount (Vst::kAudio, Vst::kInput), 1);
    EXPECT_EQ (plugin.component->getBusCount (Vst::kAudio, Vst::kOutput), 1);
    EXPECT_EQ (plugin.component->getBusCount (Vst::kEvent, Vst::kInput), 0);
    EXPECT_EQ (plugin.component->getBusCount (Vst::kEvent, Vst::kOutput), 0);
}

TEST_F (Vst3Bundle, SampleSizesAndTail)
{
    PluginInstance plugin (*module);
    ASSERT_TRUE (plugin.processor);
    EXPECT_EQ (plugin.processor->canProcessSampleSize (Vst::kSample32), kResultTrue);
    // Any result other than kResultTrue counts as refusing 64-bit samples.
    EXPECT_NE (plugin.processor->canProcessSampleSize (Vst::kSample64), kResultTrue);
    EXPECT_EQ (plugin.processor->getLatencySamples(), 0u);
    EXPECT_EQ (plugin.processor->getTailSamples(), Vst::kNoTail);
}

TEST_F (Vst3Bundle, BusArrangements)
{
    struct Row { const char* label; Vst::SpeakerArrangement in, out; bool accepted; };
    const Row rows[] = {
        { "mono/mono", Vst::SpeakerArr::kMono, Vst::SpeakerArr::kMono, true },
        { "stereo/stereo", Vst::SpeakerArr::kStereo, Vst::SpeakerArr::kStereo, true },
        { "mono/stereo", Vst::SpeakerArr::kMono, Vst::SpeakerArr::kStereo, false },
        { "stereo/mono", Vst::SpeakerArr::kStereo, Vst::SpeakerArr::kMono, false },
        { "5.1/5.1", Vst::SpeakerArr::k51, Vst::SpeakerArr::k51, false },
    };

    for (const auto& row : rows)
    {
        // A fresh instance for each row, so an arrangement accepted in one row cannot affect the
        // next.
        PluginInstance plugin (*module);
        // Local copies, because setBusArrangements takes non-const pointers.
        auto in = row.in;
        auto out = row.out;
        // Only kResultTrue counts as acceptance: mono/mono and stereo/stereo must pass, while
        // mixed widths and 5.1 must not.
        EXPECT_EQ (plugin.processor->setBusArrangements (&in, 1, &out, 1) == kResultTrue, row.accepted) << row.label;
    }
}

TEST_F (Vst3Bundle, StoredStateWithTrailerRestoresParametersAndBypass)
{
    // mix 2.3 of 4, input 7 of 10, output 3 of 10, switch off, scale 1.0, bypass on.
    struct Row { Vst::ParamID id; double normalised; };
    const Row rows[] = { { 0x2B6BE7C0, 0.0 }, { 0x0001A65C, 2.3 / 4.0 }, { 0x05FB57CA, 0.7 },
                         { 0x44111901, 0.3 }, { 0x0683094A, 1.0 }, { 0x62797073, 1.0 } };

    std::vector<char> stored;
    {
        // The source lives in its own scope and is destroyed before the restored instance is
        // created.
        PluginInstance source (*module);
        for (const auto& row : rows)
            source.controller->setParamNormalized (row.id, row.normalised);
        stored = source.saveComponentState();
    }

    static const char trailer[] = "JUCEPrivateData";
    // sizeof includes the null, 16 bytes, so the state must be longer than that; the memcmp
    // compares the 15 characters without the null against the last 15 bytes.
    ASSERT_GT (stored.size(), sizeof (trailer));
    EXPECT_EQ (std::memcmp (stored.data() + stored.size() - 15, trailer, 15), 0);
    EXPECT_EQ (stored[0], 'X');

    PluginInstance restored (*module);
    // The return value covers only the component's setState; the controller's values are checked
    // below, each within 1e-6.
    ASSERT_TRUE (restored.loadComponentState (stored));
    for (const auto& row : rows)
        EXPECT_NEAR (restored.controller->getParamNormalized (row.id), row.normalised, 1e-6) << std::hex << row.id;

    // Saving the restored instance must give the same bytes again, so load followed by save
    // changes nothing.
    EXPECT_EQ (restored.saveComponentState(), stored);
}

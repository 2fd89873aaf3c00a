// The factory presets for CLAP hosts: a preset-discovery factory whose one provider
// declares them as kept inside the plug-in (location kind PLUGIN, a load key each, the
// bank as a sound pack), and the instance's preset-load extension. The factory works with
// no instance, from any thread, one call at a time per provider; it only reads constant
// tables.
#include "clap/ClapPlugin.h"
#include "plugin/FactoryPresets.h"
#include "plugin/FormatIds.h"

#include <cstring>
#include <new>
#include <string>

namespace {

const clap_preset_discovery_provider_descriptor_t ProviderDescriptor = {
    CLAP_VERSION, KestrelClapId ".presets", KestrelProductName " factory presets", KestrelVendor};

// The banks' sound-pack ids: the plug-in's id and the bank's key.
std::string BankId(int bank) {
    return std::string(KestrelClapId ".bank.") + KestrelKey(KestrelPresetBanks[bank]);
}

struct SProvider {
    clap_preset_discovery_provider_t Record;
    const clap_preset_discovery_indexer_t* Indexer;
};

const clap_preset_discovery_indexer_t* IndexerOf(const clap_preset_discovery_provider_t* p) {
    return static_cast<SProvider*>(p->provider_data)->Indexer;
}

bool CLAP_ABI ProviderInit(const clap_preset_discovery_provider_t* provider) {
    try {
        const clap_preset_discovery_indexer_t* indexer = IndexerOf(provider);
        if (!indexer || !indexer->declare_location) return false;
        const clap_preset_discovery_location_t location = {
            CLAP_PRESET_DISCOVERY_IS_FACTORY_CONTENT, "Factory",
            CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN, nullptr};
        if (!indexer->declare_location(indexer, &location)) return false;
        for (int b = 0; b < KestrelPresetBankCount && indexer->declare_soundpack; b++) {
            const std::string id = BankId(b);
            const clap_preset_discovery_soundpack_t pack = {
                CLAP_PRESET_DISCOVERY_IS_FACTORY_CONTENT,
                id.c_str(),
                KestrelPresetBanks[b],
                nullptr,
                nullptr,
                KestrelVendor,
                nullptr,
                0};
            indexer->declare_soundpack(indexer, &pack);
        }
        return true;
    } catch (...) {
        return false;
    }
}

void CLAP_ABI ProviderDestroy(const clap_preset_discovery_provider_t* provider) {
    delete static_cast<SProvider*>(provider->provider_data);
}

bool CLAP_ABI ProviderMetadata(const clap_preset_discovery_provider_t*, uint32_t kind,
                               const char* location,
                               const clap_preset_discovery_metadata_receiver_t* receiver) {
    if (kind != CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN || location || !receiver ||
        !receiver->begin_preset)
        return false;
    try {
        const clap_universal_plugin_id_t plugin = {"clap", KestrelClapId};
        for (const SKestrelPreset& p : KestrelPresets) {
            const std::string key = KestrelPresetKey(p), bank = BankId(p.Bank);
            if (!receiver->begin_preset(receiver, p.Name, key.c_str())) break;
            if (receiver->add_plugin_id) receiver->add_plugin_id(receiver, &plugin);
            if (receiver->set_soundpack_id) receiver->set_soundpack_id(receiver, bank.c_str());
            if (receiver->add_feature) receiver->add_feature(receiver, "reverb");
            if (receiver->add_extra_info)
                receiver->add_extra_info(receiver, "bank", KestrelPresetBanks[p.Bank]);
        }
        return true;
    } catch (...) {
        return false;
    }
}

const void* CLAP_ABI ProviderExtension(const clap_preset_discovery_provider_t*, const char*) {
    return nullptr;
}

uint32_t CLAP_ABI ProviderCount(const clap_preset_discovery_factory_t*) {
    return 1;
}

const clap_preset_discovery_provider_descriptor_t* CLAP_ABI
ProviderDescriptorAt(const clap_preset_discovery_factory_t*, uint32_t index) {
    return index == 0 ? &ProviderDescriptor : nullptr;
}

// Calls nothing of the indexer's: its init does.
const clap_preset_discovery_provider_t* CLAP_ABI
CreateProvider(const clap_preset_discovery_factory_t*,
               const clap_preset_discovery_indexer_t* indexer, const char* id) {
    if (!indexer || !id || std::strcmp(id, ProviderDescriptor.id) != 0) return nullptr;
    auto* p = new (std::nothrow) SProvider{{}, indexer};
    if (!p) return nullptr;
    p->Record = {&ProviderDescriptor, p, ProviderInit, ProviderDestroy, ProviderMetadata,
                 ProviderExtension};
    return &p->Record;
}

} // namespace

extern const clap_preset_discovery_factory_t KestrelClapPresetFactory = {
    ProviderCount, ProviderDescriptorAt, CreateProvider};

// main thread, maybe while active: a factory preset by its load key. Active, the audio
// thread takes its values at the start of its next block, all at once (one rebuild, one
// crossfade); until then the parameters already read as the preset's. A key the table
// lacks changes nothing, and the host hears why.
bool CLAP_ABI CClapPlugin::LoadPreset(const clap_plugin_t* plugin, uint32_t kind,
                                      const char* location, const char* key) {
    CClapPlugin* self = Of(plugin);
    try {
        const int preset = kind == CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN && !location
                               ? KestrelFindPreset(key)
                               : -1;
        const clap_host_t* host = self->HostRecord;
        if (preset < 0 || !self->Machine) {
            if (self->HostPresetLoad && self->HostPresetLoad->on_error) {
                const std::string why = "BM Kestrel has no factory preset '" +
                                        std::string(key ? key : "") + "' at that location";
                self->HostPresetLoad->on_error(host, kind, location, key, 0, why.c_str());
            }
            return false;
        }
        if (self->Active) {
            self->PendingPreset.store(preset, std::memory_order_release);
            if (self->HostParams && self->HostParams->request_flush)
                self->HostParams->request_flush(host);
        } else {
            KestrelApplyProgram(*self->Machine, preset + 1);
        }
        if (self->HostParams && self->HostParams->rescan)
            self->HostParams->rescan(host, CLAP_PARAM_RESCAN_VALUES);
        if (self->HostPresetLoad && self->HostPresetLoad->loaded)
            self->HostPresetLoad->loaded(host, kind, location, key);
        return true;
    } catch (...) {
        return false;
    }
}

const clap_plugin_preset_load_t CClapPlugin::PresetLoadTable = {LoadPreset};

void CClapPlugin::TakePendingPreset() {
    int preset = PendingPreset.load(std::memory_order_acquire);
    if (preset < 0) return;
    KestrelApplyProgram(*Machine, preset + 1);
    // A newer choice made meanwhile stays waiting for the next block.
    PendingPreset.compare_exchange_strong(preset, -1, std::memory_order_acq_rel);
}

double CClapPlugin::Value(int index) const {
    const int preset = PendingPreset.load(std::memory_order_acquire);
    return preset >= 0 ? KestrelPresets[preset].Values[index] : Machine->GetProperty(index);
}

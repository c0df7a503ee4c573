/*
 * Starts a ConfigModel with updateUrl set to Define::ReviewUrl().
 */
#include "game/data/ConfigModel.h"

#include "game/data/Define.h"

namespace quill {

ConfigModel::ConfigModel() : updateUrl(Define::ReviewUrl()) {}

}  // namespace quill

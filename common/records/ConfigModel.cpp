#include "common/records/ConfigModel.h"

#include "common/records/Define.h"

namespace quill {

ConfigModel::ConfigModel() : updateUrl(Define::ReviewUrl()) {}

}  // namespace quill

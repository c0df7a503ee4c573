#pragma once
// The collection popup and the profile's room tile on the 1136 x 640
// reference layout (the art of assets/art/collections): templates
// POPUP_COLLECTION and USER_COLLECTION_SUMMARY.
namespace engine {
class Node;
class Templates;
}  // namespace engine

namespace quill {

class CollectionPopup;
class CollectionSummary;

CollectionPopup* BuildCollectionPopup(engine::Node& root);
CollectionSummary* BuildCollectionSummary(engine::Node& root);
void RegisterCollectionTemplates(engine::Templates& templates);

}  // namespace quill

/*
 * Keeps the owned elements in a singly linked list that add extends at its head. The broadcasts
 * and the destructor walk from there, so after adding a, then b, b is reached first.
 */
#include "pipeline/connectable.h"

namespace pipeline {

ConnectableCollection::~ConnectableCollection() {
  while (head != nullptr) {
    Node* node = head;
    // The head moves on before the node is deleted, because its next pointer is gone afterwards.
    head = node->next;
    delete node->element;
    delete node;
  }
}

void ConnectableCollection::add(Connectable* element) {
  if (element == nullptr) return;
  for (Node* node = head; node != nullptr; node = node->next) {
    if (node->element == element) return;  // owning it twice would destroy it twice
  }
  head = new Node{element, head};
}

void ConnectableCollection::initialiseAll() {
  for (Node* node = head; node != nullptr; node = node->next) node->element->initialise();
}

void ConnectableCollection::finishAll() {
  for (Node* node = head; node != nullptr; node = node->next) node->element->finish();
}

void ConnectableCollection::setPropertyAll(const char* key, void* value) {
  for (Node* node = head; node != nullptr; node = node->next)
    node->element->setProperty(key, value);
}

}  // namespace pipeline

// Walking the compiled model: every element accepts a ModelVisitor. The order is fixed: for
// each process in order its locations by number, then its edges in compilation order, then the
// process itself; the system last.
#pragma once

namespace model {

class System;
class Process;
class ControlState;
class Edge;

class ModelVisitor {
public:
  virtual ~ModelVisitor() = default;
  virtual void visitSystem(System&) {}
  virtual void visitProcess(Process&) {}
  virtual void visitLocation(ControlState&) {}
  virtual void visitEdge(Edge&) {}
};

class ModelElement {
public:
  virtual ~ModelElement() = default;
  virtual void accept(ModelVisitor& visitor) = 0;
};

}  // namespace model

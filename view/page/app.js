// The page's behaviour. With a data element (a report written by zelkova-verify) it shows the
// model, the verdicts and every trace from that data and fetches nothing; otherwise it asks
// the zelkova-web server that served it (same origin, paths under api/) and drives the
// server's simulator. The drawings, the trace panel and the chart are redrawn from `view`
// after every change.
'use strict';

const SVG = 'http://www.w3.org/2000/svg';
const RADIUS = 12;

const view = {
  report: null,      // the report data, or null when served
  model: null,       // processes, variables, clocks
  sim: null,         // {steps, cursor, cycleStart, transitions}
  problems: [],
  queries: [],
  results: [],       // verification results, newest last
};
window.zk = view;    // for people poking at the page, and for the browser test

// ---- small helpers ------------------------------------------------------------------------

function el(tag, attributes, ...children) {
  const node = document.createElement(tag);
  for (const [key, value] of Object.entries(attributes || {})) {
    if (key === 'class') node.className = value;
    else if (key.startsWith('on')) node.addEventListener(key.slice(2), value);
    else node.setAttribute(key, value);
  }
  for (const child of children) {
    if (child !== null && child !== undefined) {
      node.append(child instanceof Node ? child : String(child));
    }
  }
  return node;
}

function svg(tag, attributes, ...children) {
  const node = document.createElementNS(SVG, tag);
  for (const [key, value] of Object.entries(attributes || {})) {
    if (key.startsWith('on')) node.addEventListener(key.slice(2), value);
    else node.setAttribute(key, value);
  }
  for (const child of children) {
    if (child !== null && child !== undefined) {
      node.append(child instanceof Node ? child : document.createTextNode(String(child)));
    }
  }
  return node;
}

function setStatus(text) {
  document.getElementById('status').textContent = text || '';
}

async function api(path, body) {
  const options = body === undefined ? {} : {
    method: 'POST',
    headers: {'Content-Type': 'application/json'},
    body: JSON.stringify(body),
  };
  const response = await fetch('api/' + path, options);
  let data;
  try {
    data = await response.json();
  } catch (e) {
    throw new Error('the server sent no JSON (HTTP ' + response.status + ')');
  }
  if (!response.ok) throw new Error(data.error || ('HTTP ' + response.status));
  return data;
}

// Runs an action against the server, showing its error in the status line.
async function act(action) {
  try {
    setStatus('');
    await action();
  } catch (e) {
    setStatus(e.message);
  }
}

function locationName(process, number) {
  return view.model.processes[process].locations[number].name;
}

function edgeText(ref) {
  const process = view.model.processes[ref.process];
  const edge = process.edges[ref.edge];
  let text = process.name + ': ' + process.locations[edge.source].name + ' \u2192 ' +
      process.locations[edge.target].name;
  if (ref.sync) text += ' ' + ref.sync;
  return text;
}

function transitionText(edges) {
  return edges.map(edgeText).join(', ');
}

// ---- layout of one automaton --------------------------------------------------------------

// Positions from the document when every location has one. Otherwise the locations go in
// breadth-first order from the initial one (unreached ones last): around a circle when there are
// few, where no three stand in a line and edges rarely cross labels; in layers by distance when
// there are many.
function placeLocations(process) {
  if (process.locations.every((l) => l.x !== undefined)) {
    return process.locations.map((l) => ({x: l.x, y: l.y, placed: true}));
  }
  const depth = process.locations.map(() => -1);
  depth[process.initial] = 0;
  const order = [process.initial];
  for (let k = 0; k < order.length; ++k) {
    for (const edge of process.edges) {
      if (edge && edge.source === order[k] && depth[edge.target] === -1) {
        depth[edge.target] = depth[order[k]] + 1;
        order.push(edge.target);
      }
    }
  }
  process.locations.forEach((l, number) => { if (depth[number] === -1) order.push(number); });
  const at = [];
  const n = order.length;
  if (n <= 8) {
    const radius = Math.max(70, 30 * n);
    order.forEach((number, k) => {
      const angle = Math.PI + 2 * Math.PI * k / n;
      at[number] = {x: Math.round(radius * Math.cos(angle)), y: Math.round(radius * Math.sin(angle)), placed: false};
    });
    return at;
  }
  const deepest = Math.max(...depth);
  const rows = [];
  for (const number of order) {
    const column = depth[number] === -1 ? deepest + 1 : depth[number];
    rows[column] = (rows[column] || 0) + 1;
    at[number] = {x: column * 200, y: (rows[column] - 1) * 140 + (column % 2) * 70, placed: false};
  }
  return at;
}

// The points of an edge: source, nails, target, the ends moved to the circles' rims. Parallel
// edges without nails bend apart.
function edgePoints(edge, at, bend) {
  const s = at[edge.source];
  const t = at[edge.target];
  let middle = (edge.nails || []).map(([x, y]) => ({x, y}));
  if (middle.length === 0 && bend !== 0) {
    const dx = t.x - s.x;
    const dy = t.y - s.y;
    const length = Math.hypot(dx, dy) || 1;
    middle = [{x: (s.x + t.x) / 2 - dy / length * 28 * bend, y: (s.y + t.y) / 2 + dx / length * 28 * bend}];
  }
  const points = [s, ...middle, t];
  const rim = (from, to) => {
    const dx = to.x - from.x;
    const dy = to.y - from.y;
    const length = Math.hypot(dx, dy) || 1;
    return {x: from.x + dx / length * RADIUS, y: from.y + dy / length * RADIUS};
  };
  points[0] = rim(s, points[1]);
  points[points.length - 1] = rim(t, points[points.length - 2]);
  return points;
}

function drawAutomaton(process, index) {
  const at = placeLocations(process);
  const middle = {
    x: at.reduce((sum, p) => sum + p.x, 0) / at.length,
    y: at.reduce((sum, p) => sum + p.y, 0) / at.length,
  };
  const group = svg('g');
  const texts = [];  // every text's box estimate, for the view box
  const text = (x, y, content, cls) => {
    texts.push({x, y, width: content.length * 6.2});
    return svg('text', {x, y, class: cls}, content);
  };

  const pairCount = new Map();
  const loops = [];  // the outer ends of loops, for the view box
  const loopCount = new Map();  // loops drawn so far, by location
  process.edges.forEach((edge, number) => {
    if (!edge) return;
    const key = Math.min(edge.source, edge.target) + ',' + Math.max(edge.source, edge.target);
    const seen = pairCount.get(key) || 0;
    pairCount.set(key, seen + 1);
    let bend = 0;
    if (!(edge.nails && edge.nails.length) && edge.source !== edge.target) {
      const reverse = process.edges.some((e) => e && e.source === edge.target && e.target === edge.source);
      if (seen > 0 || reverse) bend = (seen % 2 === 0 ? 1 : -1) * (Math.floor(seen / 2) + 1);
    }
    // A loop without nails is a curve on the side of its location away from the centre of the
    // drawing; every other edge a polyline through its nails.
    let d;
    let centre;
    let normal;
    if (edge.source === edge.target && !(edge.nails && edge.nails.length)) {
      const c = at[edge.source];
      const away = {x: c.x - middle.x, y: c.y - middle.y};
      const length = Math.hypot(away.x, away.y);
      // Further loops of the same location turn aside, alternately left and right.
      const earlier = loopCount.get(edge.source) || 0;
      loopCount.set(edge.source, earlier + 1);
      const aside = (earlier % 2 === 0 ? 1 : -1) * Math.ceil(earlier / 2) * 1.1;
      const v = length < 1 ? {x: 0, y: -1} : {x: away.x / length, y: away.y / length};
      const u = {x: v.x * Math.cos(aside) - v.y * Math.sin(aside), y: v.x * Math.sin(aside) + v.y * Math.cos(aside)};
      const turn = (a) => ({x: u.x * Math.cos(a) - u.y * Math.sin(a), y: u.x * Math.sin(a) + u.y * Math.cos(a)});
      const [a, b] = [turn(-0.5), turn(0.5)];
      const p = (v, r) => (c.x + v.x * r).toFixed(1) + ',' + (c.y + v.y * r).toFixed(1);
      d = `M${p(a, RADIUS)} C${p(a, 70)} ${p(b, 70)} ${p(b, RADIUS)}`;
      centre = {x: c.x + u.x * 50, y: c.y + u.y * 50};
      normal = u;
      loops.push(centre);
    } else {
      const points = edgePoints(edge, at, bend);
      d = 'M' + points.map((p) => p.x.toFixed(1) + ',' + p.y.toFixed(1)).join(' L');
      const mid = points[Math.floor(points.length / 2)];
      const before = points[Math.floor(points.length / 2) - 1] || mid;
      centre = {x: (mid.x + before.x) / 2, y: (mid.y + before.y) / 2};
      const length = Math.hypot(mid.x - before.x, mid.y - before.y) || 1;
      normal = {x: (before.y - mid.y) / length, y: (mid.x - before.x) / length};
      if ((centre.x - middle.x) * normal.x + (centre.y - middle.y) * normal.y < 0) {
        normal = {x: -normal.x, y: -normal.y};
      }
    }
    const g = svg('g', {class: 'edge', 'data-process': index, 'data-edge': number},
        svg('path', {class: 'line', d, 'marker-end': 'url(#arrow)'}),
        svg('path', {class: 'hit', d}));
    if (edge.path) g.setAttribute('data-path', edge.path);
    g.addEventListener('click', () => fireEdge(index, number));
    // Labels where the document places them, else stacked beside the middle of the edge, on
    // the side away from the centre of the drawing.
    const anchor = {x: centre.x + normal.x * 8, y: centre.y + normal.y * 8 + (normal.y < 0 ? -16 : 10)};
    const alignEnd = normal.x < -0.3;
    const labels = edge.labels || {};
    const parts = [['select', edge.select, 'select'], ['guard', edge.guard, 'guard'],
      ['sync', edge.sync, 'synchronisation'], ['update', edge.update, 'assignment']]
        .filter(([, content]) => content);
    // A stack that grows upwards starts higher, so that it reads in the same order.
    const unplaced = parts.filter(([, , key]) => !labels[key]).length;
    let y0 = anchor.y - (normal.y < 0 ? 13 * (unplaced - 1) : 0);
    for (const [kind, content, key] of parts) {
      const placed = labels[key];
      const x = placed ? placed[0] : anchor.x;
      const y = placed ? placed[1] + 10 : y0;
      if (!placed) y0 += 13;
      const label = text(x, y, content, kind);
      if (!placed && alignEnd) {
        label.setAttribute('text-anchor', 'end');
        texts[texts.length - 1].x -= texts[texts.length - 1].width;
      }
      g.append(label);
    }
    group.append(g);
  });

  process.locations.forEach((location, number) => {
    const {x, y} = at[number];
    const classes = ['location'];
    if (number === process.initial) classes.push('initial');
    const g = svg('g', {class: classes.join(' '), 'data-process': index, 'data-location': number},
        svg('circle', {class: 'outer', cx: x, cy: y, r: RADIUS}));
    if (location.path) g.setAttribute('data-path', location.path);
    if (number === process.initial) {
      g.append(svg('circle', {class: 'inner', cx: x, cy: y, r: RADIUS - 4}));
    }
    if (location.urgent) g.append(svg('text', {class: 'mark', x, y}, 'U'));
    if (location.committed) g.append(svg('text', {class: 'mark', x, y}, 'C'));
    const nameX = location.nameX !== undefined ? location.nameX : x + RADIUS + 2;
    const nameY = location.nameY !== undefined ? location.nameY + 10 : y - RADIUS - 2;
    g.append(text(nameX, nameY, location.name, 'name'));
    if (location.invariant) {
      const ix = location.invariantX !== undefined ? location.invariantX : x + RADIUS + 2;
      const iy = location.invariantY !== undefined ? location.invariantY + 10 : y + RADIUS + 12;
      g.append(text(ix, iy, location.invariant, 'invariant'));
    }
    g.append(svg('title', {}, process.name + '.' + location.name));
    group.append(g);
  });

  // The view box holds every location, nail and label with a margin.
  const xs = [];
  const ys = [];
  for (const p of at) { xs.push(p.x - RADIUS, p.x + RADIUS); ys.push(p.y - RADIUS, p.y + RADIUS); }
  for (const edge of process.edges.filter((e) => e)) {
    for (const [x, y] of edge.nails || []) { xs.push(x); ys.push(y); }

  }
  for (const t of texts) { xs.push(t.x, t.x + t.width); ys.push(t.y - 11, t.y + 3); }
  for (const p of loops) { xs.push(p.x); ys.push(p.y); }
  const left = Math.min(...xs) - 10;
  const top = Math.min(...ys) - 10;
  const width = Math.max(...xs) - left + 10;
  const height = Math.max(...ys) - top + 10;
  const picture = svg('svg', {class: 'automaton', 'data-process': index,
    viewBox: [left, top, width, height].join(' '),
    width: Math.min(width, 640), height: Math.min(width, 640) / width * height},
  svg('defs', {}, svg('marker', {id: 'arrow', viewBox: '0 0 10 10', refX: 9, refY: 5,
    markerUnits: 'userSpaceOnUse', markerWidth: 10, markerHeight: 10, orient: 'auto-start-reverse'},
  svg('path', {d: 'M0,0 L10,5 L0,10 z'}))), group);
  const panel = el('div', {class: 'panel', 'data-process': index},
      el('h3', {}, process.name, ' ', el('span', {class: 'template'}, '(' + process.template + ')')),
      picture);
  if (process.path) panel.setAttribute('data-path', process.path);
  return panel;
}

function drawAutomata() {
  const box = document.getElementById('automata');
  box.replaceChildren();
  if (!view.model) return;
  view.model.processes.forEach((process, index) => box.append(drawAutomaton(process, index)));
}

// ---- the simulator ------------------------------------------------------------------------

function currentStep() {
  return view.sim && view.sim.steps.length ? view.sim.steps[view.sim.cursor] : null;
}

function showSimulator() {
  const step = currentStep();
  // Lit locations, enabled and just-taken edges.
  for (const node of document.querySelectorAll('.location.current, .edge.enabled, .edge.taken')) {
    node.classList.remove('current', 'enabled', 'taken');
  }
  if (step) {
    step.state.locations.forEach((number, process) => {
      const node = document.querySelector(
          `.location[data-process="${process}"][data-location="${number}"]`);
      if (node) node.classList.add('current');
    });
    for (const ref of step.edges) {
      const node = document.querySelector(`.edge[data-process="${ref.process}"][data-edge="${ref.edge}"]`);
      if (node) node.classList.add('taken');
    }
  }
  for (const transition of (view.sim && view.sim.transitions) || []) {
    for (const ref of transition.edges) {
      const node = document.querySelector(`.edge[data-process="${ref.process}"][data-edge="${ref.edge}"]`);
      if (node) node.classList.add('enabled');
    }
  }

  const list = document.getElementById('transitions');
  list.replaceChildren();
  ((view.sim && view.sim.transitions) || []).forEach((transition, k) => {
    list.append(el('li', {}, el('button', {'data-transition': k, onclick: () => fire(k)},
        transitionText(transition.edges))));
  });
  if (view.sim && view.sim.transitions && view.sim.transitions.length === 0 && step) {
    list.append(el('li', {class: 'problem'}, 'no transition is enabled (deadlock)'));
  }

  const state = document.getElementById('state');
  state.replaceChildren();
  if (step) {
    const locations = step.state.locations.map((number, p) =>
      view.model.processes[p].name + '.' + locationName(p, number)).join(' ');
    state.append(el('div', {class: 'zone'}, locations));
    if (step.state.variables.length) {
      const table = el('table', {});
      for (const [name, value] of step.state.variables) {
        table.append(el('tr', {}, el('td', {}, name), el('td', {}, value)));
      }
      state.append(table);
    }
    state.append(el('div', {class: 'zone', id: 'zone'}, step.state.zone));
  }

  document.getElementById('trace-title').textContent =
      view.traceTitle ? 'the trace of ' + view.traceTitle : '';
  const trace = document.getElementById('trace');
  trace.replaceChildren();
  if (view.sim) {
    view.sim.steps.forEach((s, k) => {
      const classes = [];
      if (k === view.sim.cursor) classes.push('current');
      if (k > view.sim.cursor) classes.push('future');
      if (k === view.sim.cycleStart) classes.push('cycle-start');
      trace.append(el('li', {class: classes.join(' '), onclick: () => goTo(k)},
          k === 0 ? 'initial state' : transitionText(s.edges)));
    });
  }
  document.getElementById('sim-back').disabled = !view.sim || view.sim.cursor === 0;
  document.getElementById('sim-forward').disabled =
      !view.sim || view.sim.cursor + 1 >= view.sim.steps.length;
  drawChart();
}

function setSimulator(sim) {
  view.sim = sim;
  showSimulator();
}

// Steps through a trace held by the page (reports): no transitions to fire.
function localSimulator(trace) {
  return {steps: trace.steps, cursor: 0, cycleStart: trace.cycleStart, transitions: null};
}

function fire(k) {
  view.traceTitle = null;
  act(async () => setSimulator(await api('simulator/fire', {transition: k})));
}

function fireEdge(process, number) {
  const transitions = (view.sim && view.sim.transitions) || [];
  const k = transitions.findIndex((t) => t.edges.some((r) => r.process === process && r.edge === number));
  if (k !== -1) fire(k);
}

function goTo(k) {
  if (view.report) {
    view.sim.cursor = k;
    showSimulator();
    return;
  }
  act(async () => setSimulator(await api('simulator/goto', {step: k})));
}

// ---- the message sequence chart -----------------------------------------------------------

// One lifeline per process; per step a box where a process changes location, an arrow from
// the sending to each receiving process of a synchronisation, and the zone reached (what the
// delays allow) in the left margin. Steps after the cursor are faded; a cycle is bracketed.
function drawChart() {
  const box = document.getElementById('msc');
  box.replaceChildren();
  if (!view.sim || !view.model) return;
  const processes = view.model.processes;
  const column = 130;
  const left = 230;
  const row = 46;
  const top = 30;
  const steps = view.sim.steps;
  const width = left + processes.length * column;
  const height = top + steps.length * row + 20;
  const chart = svg('svg', {width, height, class: 'msc', viewBox: `0 0 ${width} ${height}`},
      svg('defs', {}, svg('marker', {id: 'msc-arrow', viewBox: '0 0 10 10', refX: 10, refY: 5,
        markerUnits: 'userSpaceOnUse', markerWidth: 10, markerHeight: 10, orient: 'auto-start-reverse'},
      svg('path', {d: 'M0,0 L10,5 L0,10 z', fill: '#0b7285'}))));
  const x = (p) => left + p * column + column / 2;
  processes.forEach((process, p) => {
    chart.append(svg('text', {class: 'msc-head', x: x(p), y: 14}, process.name));
    chart.append(svg('line', {class: 'msc-lifeline', x1: x(p), y1: 20, x2: x(p), y2: height - 5}));
  });
  let previous = null;
  steps.forEach((step, k) => {
    const y = top + k * row + row / 2;
    const g = svg('g', {class: 'msc-step-group' + (k > view.sim.cursor ? ' future' : ''), 'data-step': k});
    g.append(svg('text', {class: 'msc-step', x: left - 8, y: y - 8}, k === 0 ? 'initial' : 'step ' + k));
    const zone = step.state.zone.length > 40 ? step.state.zone.slice(0, 39) + '\u2026' : step.state.zone;
    g.append(svg('text', {class: 'msc-delay', x: 4, y: y + 4}, zone, svg('title', {}, step.state.zone)));
    step.state.locations.forEach((number, p) => {
      if (previous && previous.state.locations[p] === number) return;
      const name = locationName(p, number);
      const w = Math.max(40, name.length * 7 + 10);
      g.append(svg('g', {class: 'msc-box' + (k === view.sim.cursor ? ' current' : ''), 'data-process': p},
          svg('rect', {x: x(p) - w / 2, y: y + 4, width: w, height: 16, rx: 3}),
          svg('text', {x: x(p), y: y + 12}, name)));
    });
    const sender = step.edges.find((ref) => (ref.sync || '').endsWith('!'));
    if (sender) {
      const channel = sender.sync.slice(0, -1);
      for (const ref of step.edges) {
        if (ref === sender) continue;
        const from = x(sender.process);
        const to = x(ref.process);
        g.append(svg('line', {class: 'msc-message', x1: from, y1: y - 4, x2: to, y2: y - 4,
          'marker-end': 'url(#msc-arrow)'}));
        g.append(svg('text', {class: 'msc-label', x: (from + to) / 2, y: y - 8}, channel));
      }
    }
    chart.append(g);
    previous = step;
  });
  if (view.sim.cycleStart >= 0) {
    const y1 = top + view.sim.cycleStart * row + 8;
    const y2 = top + steps.length * row - 8;
    const bx = width - 8;
    chart.append(svg('path', {class: 'msc-cycle', d: `M${bx - 6},${y1} L${bx},${y1} L${bx},${y2} L${bx - 6},${y2}`}));
    chart.append(svg('text', {class: 'msc-cycle-label', x: bx - 40, y: y1 - 2}, 'cycle'));
  }
  box.append(chart);
}

// ---- verification -------------------------------------------------------------------------

function verdictClass(verdict) {
  return verdict === 'holds' ? 'holds' : verdict === 'does not hold' ? 'fails' : 'other';
}

function problemText(p) {
  let where = p.file || '';
  if (p.line > 0) where += ':' + p.line + (p.column > 0 ? ':' + p.column : '');
  return where + ': ' + p.severity + ': ' + p.message + (p.path ? ' [' + p.path + ']' : '');
}

// Fills a result slot with the verdict, the figures and the trace's button.
function showResult(slot, result) {
  slot.replaceChildren();
  slot.append(el('span', {class: 'verdict ' + verdictClass(result.verdict)}, result.verdict));
  const figures = [];
  if (result.explored !== undefined) figures.push('explored ' + result.explored);
  if (result.stored !== undefined) figures.push('stored ' + result.stored);
  if (result.seconds !== undefined) figures.push(result.seconds.toFixed(3) + ' s');
  if (figures.length) slot.append(' ', el('span', {class: 'result-detail'}, '(' + figures.join(', ') + ')'));
  for (const p of result.errors || []) slot.append(el('div', {class: 'problem'}, problemText(p)));
  if (result.traceError) slot.append(el('div', {class: 'problem'}, result.traceError));
  if (result.trace) {
    const steps = result.trace.steps.length - 1;
    const label = 'Load trace (' + steps + (steps === 1 ? ' step' : ' steps') +
        (result.trace.cycleStart >= 0 ? ', with a cycle' : '') + ')';
    slot.append(' ', el('button', {class: 'load-trace', onclick: () => loadTrace(result)}, label));
  }
}

function loadTrace(result) {
  view.traceTitle = result.property;
  if (view.report) {
    setSimulator(localSimulator(result.trace));
    return;
  }
  act(async () => setSimulator(await api('simulator/load', {trace: result.trace.id})));
}

async function check(text, slot) {
  slot.replaceChildren('checking\u2026');
  const trace = document.getElementById('trace-kind').value;
  try {
    const result = await api('check', {property: text, trace});
    view.results.push(result);
    showResult(slot, result);
    if (result.simulatorReset) setSimulator(await api('simulator'));
  } catch (e) {
    slot.replaceChildren(el('span', {class: 'problem'}, e.message));
  }
}

function showQueries() {
  const list = document.getElementById('queries');
  list.replaceChildren();
  if (view.report) {
    for (const result of view.report.properties) {
      const slot = el('div', {class: 'result'});
      showResult(slot, result);
      list.append(el('li', {'data-line': result.line},
          el('code', {}, result.property || '(line ' + result.line + ')'), ' ', slot));
    }
    return;
  }
  for (const query of view.queries) {
    const slot = el('div', {class: 'result'});
    list.append(el('li', {'data-line': query.line}, el('code', {}, query.text), ' ',
        el('button', {class: 'check', onclick: () => check(query.text, slot)}, 'Check'), slot));
  }
}

function checkTyped() {
  const input = document.getElementById('query-input');
  const text = input.value.trim();
  if (!text) return;
  const slot = el('div', {class: 'result'});
  document.getElementById('queries').append(el('li', {class: 'typed'}, el('code', {}, text), ' ', slot));
  check(text, slot);
}

// ---- problems -----------------------------------------------------------------------------

function showProblems() {
  const section = document.getElementById('problems');
  const list = document.getElementById('problem-list');
  list.replaceChildren();
  for (const node of document.querySelectorAll('.has-error')) node.classList.remove('has-error');
  section.hidden = view.problems.length === 0;
  for (const p of view.problems) {
    // The element the problem belongs to: the longest drawn element path that starts it.
    let owner = null;
    if (p.path) {
      for (const node of document.querySelectorAll('[data-path]')) {
        const path = node.getAttribute('data-path');
        const within = p.path === path || p.path.startsWith(path + '/');
        if (within && (!owner || path.length > owner.getAttribute('data-path').length)) {
          owner = node;
        }
      }
    }
    if (owner) owner.classList.add('has-error');
    list.append(el('li', {onclick: () => owner && owner.scrollIntoView({block: 'center'})}, problemText(p)));
  }
}

// ---- start --------------------------------------------------------------------------------

function showModel(data) {
  document.getElementById('model-file').textContent =
      data.file + (data.queriesFile ? ' \u00b7 ' + data.queriesFile : '');
  if (data.model) view.model = data.model;
  view.problems = data.problems || [];
  view.queries = data.queries || [];
  drawAutomata();
  showProblems();
  showQueries();
  if (data.stale) setStatus('the model has errors: showing the last model that had none');
  if (data.model && data.model.templatesOnly) {
    setStatus('the model has errors: its templates are drawn as written, nothing can run');
  }
}

async function reload() {
  await act(async () => {
    const model = await api('reload', {});
    showModel(model);
    if (!(model.model && model.model.templatesOnly)) setSimulator(await api('simulator'));
  });
}

async function start() {
  const data = document.getElementById('zk-data');
  if (data) {
    view.report = JSON.parse(data.textContent);
    document.body.classList.add('report');
    showModel(view.report);
    const first = view.report.properties.find((p) => p.trace);
    view.sim = first ? localSimulator(first.trace) : null;
    view.traceTitle = first ? first.property : null;
    showSimulator();
    document.getElementById('sim-back').onclick = () => { if (view.sim && view.sim.cursor > 0) goTo(view.sim.cursor - 1); };
    document.getElementById('sim-forward').onclick = () => {
      if (view.sim && view.sim.cursor + 1 < view.sim.steps.length) goTo(view.sim.cursor + 1);
    };
    document.body.setAttribute('data-ready', 'true');
    return;
  }
  document.getElementById('reload').onclick = reload;
  document.getElementById('sim-reset').onclick = () => {
    view.traceTitle = null;
    act(async () => setSimulator(await api('simulator/reset', {})));
  };
  document.getElementById('sim-back').onclick = () => act(async () => setSimulator(await api('simulator/back', {})));
  document.getElementById('sim-forward').onclick = () => act(async () => setSimulator(await api('simulator/forward', {})));
  document.getElementById('query-check').onclick = checkTyped;
  document.getElementById('query-input').addEventListener('keydown', (e) => { if (e.key === 'Enter') checkTyped(); });
  await act(async () => {
    const model = await api('model');
    document.getElementById('trace-kind').value = model.traceKind || 'some';
    showModel(model);
    if (!(model.model && model.model.templatesOnly)) setSimulator(await api('simulator'));
  });
  document.body.setAttribute('data-ready', 'true');
}

start();

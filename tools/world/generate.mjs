// Writes the built-in world shape text from Natural Earth 1:50m land and
// countries (world-atlas TopoJSON). Usage: node generate.mjs <out-file>
//
// Output: one line per shape, land rings ("L") first, then border lines
// ("B"); each point is "lon,lat" in degrees with at most two decimals. The
// game triangulates every "L" ring as a simple polygon without holes, so the
// script turns the TopoJSON polygons into plain planar rings:
//  - a ring that steps across the antimeridian (Chukotka, Wrangel Island, a
//    Fijian island) is cut there in two;
//  - Antarctica's ring, which closes around the South Pole on the sphere,
//    gets the detour along the map's bottom edge (latitude -90);
//  - a degenerate hole (zero area, such as the pole line) is dropped;
//  - a real hole (the Caspian Sea) is joined to its outer ring by a corridor
//    that runs along the shortest chain of national borders between the two,
//    so the corridor's coast line lies under a border line on the map.
// Coordinates are rounded to hundredths of a degree; rounding can merge
// neighbours (dropped) and, rarely, make a ring cross itself (the crossing
// vertex is dropped until the ring is clean).

import { createRequire } from 'node:module';
import { writeFileSync } from 'node:fs';

const require = createRequire(import.meta.url);
const topojson = require('topojson-client');
const landTopo = require('world-atlas/land-50m.json');
const countryTopo = require('world-atlas/countries-50m.json');

const outFile = process.argv[2];
if (!outFile) {
  console.error('usage: node generate.mjs <out-file>');
  process.exit(2);
}

const stats = { polygons: 0, antimeridian: 0, holesBridged: 0, holesDropped: 0, crossingsFixed: 0, ringsDropped: 0 };

// ---- small helpers over integer hundredths of a degree -------------------

const toHundredths = (p) => [Math.round(p[0] * 100), Math.round(p[1] * 100)];
const same = (a, b) => a[0] === b[0] && a[1] === b[1];

function formatCoord(h) {
  const sign = h < 0 ? '-' : '';
  const a = Math.abs(h);
  const whole = Math.floor(a / 100);
  const frac = a % 100;
  if (frac === 0) return `${sign}${whole}`;
  if (frac % 10 === 0) return `${sign}${whole}.${frac / 10}`;
  return `${sign}${whole}.${String(frac).padStart(2, '0')}`;
}
const formatPoint = (p) => `${formatCoord(p[0])},${formatCoord(p[1])}`;

// Drops points equal to their predecessor.
function dedupe(points) {
  const out = [];
  for (const p of points) if (out.length === 0 || !same(out[out.length - 1], p)) out.push(p);
  return out;
}

// Twice the signed area of an open ring (last point not repeated).
function area2(ring) {
  let s = 0;
  for (let i = 0, j = ring.length - 1; i < ring.length; j = i++) {
    s += (ring[j][0] - ring[i][0]) * (ring[j][1] + ring[i][1]);
  }
  return s;
}

const open = (ring) => (ring.length > 1 && same(ring[0], ring[ring.length - 1]) ? ring.slice(0, -1) : ring.slice());
const closed = (ring) => (ring.length > 0 && !same(ring[0], ring[ring.length - 1]) ? [...ring, ring[0]] : ring.slice());
const dist2 = (a, b) => (a[0] - b[0]) ** 2 + (a[1] - b[1]) ** 2;

// Even-odd point in ring test.
function contains(ring, p) {
  let inside = false;
  for (let i = 0, j = ring.length - 1; i < ring.length; j = i++) {
    const a = ring[i];
    const b = ring[j];
    if ((a[1] > p[1]) !== (b[1] > p[1]) && p[0] < ((b[0] - a[0]) * (p[1] - a[1])) / (b[1] - a[1]) + a[0]) {
      inside = !inside;
    }
  }
  return inside;
}

// ---- the antimeridian ----------------------------------------------------

// On the sphere a ring may step across the antimeridian (an edge from 179.9
// to -180). The flat map has no such edge, so such rings are cut there.
const crossesAntimeridian = (a, b) => Math.abs(b[0] - a[0]) > 18000;

// Where the edge a -> b meets the meridian on a's side, as a point on it.
function antimeridianPoint(a, b) {
  const side = a[0] > 0 || (a[0] === 0 && b[0] < 0) ? 18000 : -18000;
  const bx = b[0] + (side > 0 ? 36000 : -36000); // b carried over to a's side
  const t = bx === a[0] ? 0 : (side - a[0]) / (bx - a[0]);
  return [side, Math.round(a[1] + (b[1] - a[1]) * t)];
}

// Returns the planar rings of one spherical ring (open rings, hundredths).
// One crossing means the ring circles a pole (Antarctica): it gets the detour
// along the map's bottom (or top) edge. Two crossings cut it in two.
function planarRings(ring) {
  const pts = open(ring);
  const n = pts.length;
  const cuts = [];
  for (let i = 0; i < n; i++) if (crossesAntimeridian(pts[i], pts[(i + 1) % n])) cuts.push(i);
  if (cuts.length === 0) return [pts];
  stats.antimeridian++;
  if (cuts.length === 1) {
    const i = cuts[0];
    const a = pts[i];
    const b = pts[(i + 1) % n];
    const p = antimeridianPoint(a, b);
    const q = antimeridianPoint(b, a);
    const pole = p[1] < 0 ? -9000 : 9000;
    const detour = [p, [p[0], pole], [q[0], pole], q];
    return [open(dedupe(closed([...pts.slice(0, i + 1), ...detour, ...pts.slice(i + 1)])))];
  }
  if (cuts.length === 2) {
    const piece = (from, to) => {
      // Points after edge `from` up to the start of edge `to`, with the two
      // meridian points that close the piece.
      const body = [];
      for (let k = (from + 1) % n; ; k = (k + 1) % n) {
        body.push(pts[k]);
        if (k === to) break;
      }
      const start = antimeridianPoint(pts[(from + 1) % n], pts[from]);
      const end = antimeridianPoint(pts[to], pts[(to + 1) % n]);
      return open(dedupe(closed([start, ...body, end])));
    };
    return [piece(cuts[0], cuts[1]), piece(cuts[1], cuts[0])];
  }
  throw new Error(`ring crosses the antimeridian ${cuts.length} times`);
}

// ---- holes: corridors along the border network ---------------------------

// Border arcs of the countries topology: arcs that two different countries
// share. Returns them decoded to hundredths.
function borderArcs() {
  const geoms = countryTopo.objects.countries.geometries;
  const users = new Map();
  geoms.forEach((g, gi) => {
    const walk = (a) => {
      if (Array.isArray(a)) return a.forEach(walk);
      const k = a < 0 ? ~a : a;
      if (!users.has(k)) users.set(k, new Set());
      users.get(k).add(gi);
    };
    walk(g.arcs);
  });
  const arcs = [];
  const ids = [...users.keys()].sort((x, y) => x - y);
  for (const k of ids) {
    if (users.get(k).size < 2) continue;
    const line = topojson.mesh(countryTopo, { type: 'LineString', arcs: [k] });
    arcs.push(dedupe(line.coordinates[0].map(toHundredths)));
  }
  return arcs;
}

// Shortest chain of border arcs from a vertex of `from` to a vertex of `to`
// (arc ends must lie on the rings within `tol` hundredths). Dijkstra over the
// arc ends; good enough for a handful of holes.
function borderPath(arcs, from, to, tol) {
  const key = (p) => `${p[0]},${p[1]}`;
  const nodes = new Map(); // key -> [{arc, forward}]
  arcs.forEach((arc, i) => {
    for (const [end, forward] of [[arc[0], true], [arc[arc.length - 1], false]]) {
      const k = key(end);
      if (!nodes.has(k)) nodes.set(k, []);
      nodes.get(k).push({ arc: i, forward });
    }
  });
  const nearest = (ring, p) => {
    let best = -1;
    let bestD = tol * tol;
    ring.forEach((q, i) => {
      const d = dist2(p, q);
      if (d <= bestD) { best = i; bestD = d; }
    });
    return best;
  };
  const length = (arc) => arc.slice(1).reduce((s, p, i) => s + Math.sqrt(dist2(p, arc[i])), 0);
  const dist = new Map();
  const prev = new Map();
  const queue = [];
  for (const k of nodes.keys()) {
    const p = k.split(',').map(Number);
    if (nearest(from, p) >= 0) { dist.set(k, 0); queue.push(k); }
  }
  const done = new Set();
  while (queue.length > 0) {
    queue.sort((a, b) => dist.get(a) - dist.get(b));
    const k = queue.shift();
    if (done.has(k)) continue;
    done.add(k);
    const p = k.split(',').map(Number);
    if (dist.get(k) > 0 && nearest(to, p) >= 0) {
      const path = [p];
      let cur = k;
      while (prev.has(cur)) {
        const { from: f, arc, forward } = prev.get(cur);
        const pts = forward ? arcs[arc] : arcs[arc].slice().reverse();
        for (let i = pts.length - 2; i >= 0; i--) path.push(pts[i]);
        cur = f;
      }
      return path.reverse();
    }
    for (const { arc, forward } of nodes.get(k)) {
      const pts = forward ? arcs[arc] : arcs[arc].slice().reverse();
      const nk = key(pts[pts.length - 1]);
      const nd = dist.get(k) + length(pts);
      if (!dist.has(nk) || nd < dist.get(nk)) {
        dist.set(nk, nd);
        prev.set(nk, { from: k, arc, forward });
        queue.push(nk);
      }
    }
  }
  return null;
}

// Joins a hole into its outer ring through a corridor walked there and back:
// outer[..o], path..., hole[h..] hole[..h], path reversed..., outer[o..].
function bridge(outer, hole, arcs) {
  const path = borderPath(arcs, outer, hole, 30);
  let route;
  if (path) {
    route = path;
  } else {
    // No border chain: the shortest straight corridor.
    let best = [0, 0, Infinity];
    outer.forEach((p, i) => hole.forEach((q, j) => {
      const d = dist2(p, q);
      if (d < best[2]) best = [i, j, d];
    }));
    route = [outer[best[0]], hole[best[1]]];
  }
  const nearestIndex = (ring, p) => ring.reduce((b, q, i) => (dist2(p, q) < dist2(p, ring[b]) ? i : b), 0);
  const o = nearestIndex(outer, route[0]);
  const h = nearestIndex(hole, route[route.length - 1]);
  const inner = route.slice(1, -1);
  const holeLoop = [...hole.slice(h), ...hole.slice(0, h), hole[h]];
  return dedupe([
    ...outer.slice(0, o + 1),
    ...inner,
    ...holeLoop,
    ...inner.slice().reverse(),
    ...outer.slice(o),
  ]);
}

// ---- rings must not cross themselves after rounding ----------------------

function properCross(a, b, c, d) {
  const o = (p, q, r) => Math.sign((q[0] - p[0]) * (r[1] - p[1]) - (q[1] - p[1]) * (r[0] - p[0]));
  return o(a, b, c) * o(a, b, d) < 0 && o(c, d, a) * o(c, d, b) < 0;
}

// Index of a vertex that ends a crossing edge of the open ring, or -1. Uses a
// grid so rings of 10,000 points stay quick.
function findCrossing(ring) {
  const n = ring.length;
  if (n < 4) return -1;
  const cell = 50; // half a degree
  const grid = new Map();
  const cellsOf = (i) => {
    const a = ring[i];
    const b = ring[(i + 1) % n];
    const out = [];
    for (let x = Math.floor(Math.min(a[0], b[0]) / cell); x <= Math.floor(Math.max(a[0], b[0]) / cell); x++) {
      for (let y = Math.floor(Math.min(a[1], b[1]) / cell); y <= Math.floor(Math.max(a[1], b[1]) / cell); y++) {
        out.push(`${x},${y}`);
      }
    }
    return out;
  };
  for (let i = 0; i < n; i++) {
    for (const c of cellsOf(i)) {
      if (!grid.has(c)) grid.set(c, []);
      grid.get(c).push(i);
    }
  }
  for (let i = 0; i < n; i++) {
    for (const c of cellsOf(i)) {
      for (const j of grid.get(c)) {
        if (j <= i + 1 || (i === 0 && j === n - 1)) continue;
        if (properCross(ring[i], ring[(i + 1) % n], ring[j], ring[(j + 1) % n])) return (i + 1) % n;
      }
    }
  }
  return -1;
}

// ---- land rings ----------------------------------------------------------

const arcs = borderArcs();
const land = topojson.feature(landTopo, landTopo.objects.land);
const landLines = [];
for (const feature of land.features) {
  const g = feature.geometry;
  const polygons = g.type === 'Polygon' ? [g.coordinates] : g.coordinates;
  for (const polygon of polygons) {
    stats.polygons++;
    const pieces = planarRings(dedupe(open(polygon[0]).map(toHundredths)));
    for (const holeRing of polygon.slice(1)) {
      let hole = dedupe(open(holeRing.map(toHundredths)));
      if (hole.length < 3 || area2(hole) === 0) {
        stats.holesDropped++;
        continue;
      }
      const k = pieces.findIndex((piece) => contains(piece, hole[0]));
      if (k < 0) throw new Error('hole outside its polygon');
      // The corridor only works when the hole turns against the outer ring.
      if (Math.sign(area2(hole)) === Math.sign(area2(pieces[k]))) hole = hole.reverse();
      pieces[k] = bridge(pieces[k], hole, arcs);
      stats.holesBridged++;
    }
    for (let ring of pieces) {
      ring = open(dedupe(closed(ring)));
      for (let k = findCrossing(ring); k >= 0; k = findCrossing(ring)) {
        ring.splice(k, 1);
        ring = open(dedupe(closed(ring)));
        stats.crossingsFixed++;
      }
      if (ring.length < 3 || area2(ring) === 0) {
        stats.ringsDropped++;
        continue;
      }
      landLines.push('L ' + closed(ring).map(formatPoint).join(' '));
    }
  }
}

// ---- borders -------------------------------------------------------------

const borderLines = arcs.filter((a) => a.length >= 2).map((a) => 'B ' + a.map(formatPoint).join(' '));

const text = [...landLines, ...borderLines].join('\n');
writeFileSync(outFile, text);

const points = (lines) => lines.reduce((s, l) => s + l.split(' ').length - 1, 0);
console.log(JSON.stringify({
  ...stats,
  landRings: landLines.length,
  landPoints: points(landLines),
  borderLines: borderLines.length,
  borderPoints: points(borderLines),
  bytes: Buffer.byteLength(text),
}));

// The line table of one source file in a WebAssembly module and its
// functions, read from the module's DWARF (version 4: what clang gives for
// wasm32), for the page's build (web/tools/lines.mjs) and for the page,
// which reads a module that it compiled itself:
//   { rows: [[address, line], ...], functions: [[from, to, name, variables], ...] }
// each sorted by address, an address being an offset into the module's code
// section (as DWARF counts for WebAssembly) and each row holding until the
// next. Line 0 is code of the source that the compiler gave no line; -1 is
// code of another file, or past a sequence's end. A function's variables
// are its named parameters and locals, each as [name, type, offset from
// the frame base, first and last code offsets of its scope, the line that
// declares it, whether it is a parameter]: at -O0 each lies in memory at a
// fixed offset (DW_OP_fbreg).
const decoder = new TextDecoder();

// The module's custom sections, by name.
function sections(bytes) {
    const view = new Uint8Array(bytes);
    const found = new Map();
    const reader = new Reader(view, 8);
    while (reader.at < view.length) {
        const id = view[reader.at++];
        const size = reader.uleb();
        const end = reader.at + size;
        if (id === 0) {
            const name = reader.text(reader.uleb());
            found.set(name, view.subarray(reader.at, end));
        }
        reader.at = end;
    }
    return found;
}

class Reader {
    constructor(bytes, at = 0) {
        this.bytes = bytes;
        this.view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
        this.at = at;
    }
    u8() { return this.bytes[this.at++]; }
    u16() { this.at += 2; return this.view.getUint16(this.at - 2, true); }
    u32() { this.at += 4; return this.view.getUint32(this.at - 4, true); }
    uleb() {
        let value = 0;
        for (let shift = 0; ; shift += 7) {
            const byte = this.bytes[this.at++];
            value += (byte & 0x7f) * 2 ** shift;
            if (byte < 0x80) return value;
        }
    }
    sleb() {
        let value = 0;
        let shift = 0;
        let byte;
        do {
            byte = this.bytes[this.at++];
            value += (byte & 0x7f) * 2 ** shift;
            shift += 7;
        } while (byte >= 0x80);
        return byte & 0x40 ? value - 2 ** shift : value;
    }
    text(length) {
        this.at += length;
        return decoder.decode(this.bytes.subarray(this.at - length, this.at));
    }
    string() {
        const end = this.bytes.indexOf(0, this.at);
        const text = decoder.decode(this.bytes.subarray(this.at, end));
        this.at = end + 1;
        return text;
    }
}

// A path with its . and .. taken out, relative ones joined to `base`.
export function normal(path, base = '/') {
    const parts = [];
    for (const part of (path.startsWith('/') ? path : `${base}/${path}`).split('/')) {
        if (part === '' || part === '.') continue;
        if (part === '..') parts.pop();
        else parts.push(part);
    }
    return `/${parts.join('/')}`;
}

// One line program (the table at `offset` of .debug_line): its files' paths
// (index 0 the compilation's directory) and its rows as emitted.
function lineProgram(section, offset, compDir) {
    const r = new Reader(section, offset);
    const end = r.u32() + r.at;
    const version = r.u16();
    if (version < 2 || version > 4) throw new Error(`DWARF line table version ${version}: only 2 to 4 are read`);
    const headerEnd = r.u32() + r.at;
    const minimum = r.u8();
    if (version >= 4) r.u8(); // operations per instruction
    const defaultStmt = r.u8();
    const lineBase = (r.u8() << 24) >> 24;
    const lineRange = r.u8();
    const opcodeBase = r.u8();
    const lengths = [0];
    for (let i = 1; i < opcodeBase; i++) lengths.push(r.u8());
    const directories = [compDir];
    for (let dir = r.string(); dir !== ''; dir = r.string()) directories.push(normal(dir, compDir));
    const files = [compDir];
    const addFile = () => {
        const name = r.string();
        if (name === '') return false;
        const dir = r.uleb();
        r.uleb();
        r.uleb();
        files.push(normal(name, directories[dir] ?? compDir));
        return true;
    };
    while (addFile());
    r.at = headerEnd;
    const rows = [];
    let state;
    const reset = () => { state = { address: 0, line: 1, file: 1, stmt: defaultStmt }; };
    const emit = (last = false) => rows.push({ address: state.address, line: state.line, file: state.file, last });
    reset();
    while (r.at < end) {
        const op = r.u8();
        if (op >= opcodeBase) {
            const adjusted = op - opcodeBase;
            state.address += Math.floor(adjusted / lineRange) * minimum;
            state.line += lineBase + (adjusted % lineRange);
            emit();
            continue;
        }
        switch (op) {
        case 0: {
            const length = r.uleb();
            const next = r.at + length;
            const sub = r.u8();
            if (sub === 1) {
                emit(true);
                reset();
            } else if (sub === 2) {
                state.address = r.u32();
            } else if (sub === 3) {
                addFile();
            }
            r.at = next;
            break;
        }
        case 1: emit(); break;
        case 2: state.address += r.uleb() * minimum; break;
        case 3: state.line += r.sleb(); break;
        case 4: state.file = r.uleb(); break;
        case 5: r.uleb(); break;
        case 6: state.stmt = !state.stmt; break;
        case 8: state.address += Math.floor((255 - opcodeBase) / lineRange) * minimum; break;
        case 9: state.address += r.u16(); break;
        default: for (let i = 0; i < lengths[op]; i++) r.uleb();
        }
    }
    return { files, rows };
}

// The attributes' forms that clang writes for wasm32, read as numbers,
// strings or byte blocks.
function readForm(r, form, strings, implicit) {
    switch (form) {
    case 0x01: case 0x06: case 0x0e: case 0x10: case 0x13: case 0x17: case 0x1f: return r.u32();
    case 0x05: case 0x12: return r.u16();
    case 0x07: case 0x14: { const low = r.u32(); return low + r.u32() * 2 ** 32; }
    case 0x0b: case 0x0c: case 0x11: return r.u8();
    case 0x08: return r.string();
    case 0x09: case 0x18: { const n = r.uleb(); r.at += n; return r.bytes.subarray(r.at - n, r.at); }
    case 0x0a: { const n = r.u8(); r.at += n; return r.bytes.subarray(r.at - n, r.at); }
    case 0x0d: return r.sleb();
    case 0x0f: case 0x15: return r.uleb();
    case 0x19: return 1;
    case 0x21: return implicit;
    default: throw new Error(`DWARF form 0x${form.toString(16)} is not read`);
    }
}

const tags = { compileUnit: 0x11, subprogram: 0x2e, parameter: 0x05, variable: 0x34, pointer: 0x0f,
    constant: 0x26, base: 0x24, typedef: 0x16 };
const at = { name: 0x03, low: 0x11, high: 0x12, location: 0x02, type: 0x49, declFile: 0x3a, declLine: 0x3b,
    stmtList: 0x10, compDir: 0x1b };
const stringForms = new Set([0x0e, 0x08]);

// Each entry of each compilation unit, as { tag, depth, attrs, unit }; a
// string attribute's value is its text.
function entries(info, abbrevSection, strings) {
    const all = [];
    const r = new Reader(info);
    while (r.at < info.length) {
        const start = r.at;
        const end = r.u32() + r.at;
        const version = r.u16();
        if (version < 2 || version > 4) throw new Error(`DWARF unit version ${version}: only 2 to 4 are read`);
        const abbrevs = abbreviations(abbrevSection, r.u32());
        r.u8(); // the address's size: 4
        let depth = 0;
        const unit = { start, entries: new Map() };
        while (r.at < end) {
            const offset = r.at - start;
            const code = r.uleb();
            if (code === 0) {
                depth--;
                continue;
            }
            const abbrev = abbrevs.get(code);
            const attrs = new Map();
            for (const [name, form, implicit] of abbrev.attrs) {
                let value = readForm(r, form, strings, implicit);
                if (stringForms.has(form) && form === 0x0e) value = new Reader(strings, value).string();
                attrs.set(name, { value, form });
            }
            const entry = { tag: abbrev.tag, depth, attrs, unit };
            unit.entries.set(offset, entry);
            all.push(entry);
            if (abbrev.children) depth++;
        }
        r.at = end;
    }
    return all;
}

function abbreviations(section, offset) {
    const r = new Reader(section, offset);
    const table = new Map();
    for (let code = r.uleb(); code !== 0; code = r.uleb()) {
        const tag = r.uleb();
        const children = r.u8() === 1;
        const attrs = [];
        for (let name = r.uleb(), form = r.uleb(); name !== 0 || form !== 0; name = r.uleb(), form = r.uleb())
            attrs.push([name, form, form === 0x21 ? r.sleb() : undefined]);
        table.set(code, { tag, children, attrs });
    }
    return table;
}

// A type's name as a debugger writes it: int, int **, const char *.
function typeName(unit, offset) {
    const entry = unit.entries.get(offset);
    if (!entry) return null;
    const inner = () => (entry.attrs.has(at.type) ? typeName(unit, entry.attrs.get(at.type).value) : 'void');
    if (entry.tag === tags.pointer) {
        const name = inner();
        return name === null ? null : name.endsWith('*') ? `${name}*` : `${name} *`;
    }
    if (entry.tag === tags.constant) {
        const name = inner();
        return name === null ? null : name.endsWith('*') ? `${name} const` : `const ${name}`;
    }
    return entry.attrs.get(at.name)?.value ?? null;
}

// The line table of `source` (a path as the compiler was given it, made
// whole against `base`) in the module's `bytes`.
export function linesOf(bytes, source, base = '/') {
    const found = sections(bytes);
    const line = found.get('.debug_line');
    const info = found.get('.debug_info');
    const abbrev = found.get('.debug_abbrev');
    if (!line || !info || !abbrev) throw new Error('the module has no DWARF (built without -g?)');
    const wanted = normal(source, base);
    const all = entries(info, abbrev, found.get('.debug_str') ?? new Uint8Array());
    const rows = [];
    const filesOf = new Map();
    for (const unit of all.filter((e) => e.tag === tags.compileUnit)) {
        const compDir = normal(unit.attrs.get(at.compDir)?.value ?? base, base);
        const program = lineProgram(line, unit.attrs.get(at.stmtList).value, compDir);
        filesOf.set(unit.unit, program.files);
        const file = program.files.lastIndexOf(wanted);
        if (file < 1) continue;
        for (const row of program.rows) rows.push([row.address, row.file === file && !row.last ? row.line : -1]);
    }
    if (!rows.some(([, n]) => n > 0)) throw new Error(`the module has no line of ${source} (built without -g?)`);
    rows.sort((a, b) => a[0] - b[0]);

    const functions = [];
    const stack = []; // the entries that enclose the one read, by depth
    for (const entry of all) {
        while (stack.length > 0 && (stack.at(-1).depth >= entry.depth || stack.at(-1).unit !== entry.unit)) stack.pop();
        const value = (name) => entry.attrs.get(name)?.value;
        const low = value(at.low);
        const highAttr = entry.attrs.get(at.high);
        if (low !== undefined && highAttr) entry.range = [low, highAttr.form === 0x01 ? highAttr.value : low + highAttr.value];
        const scope = [...stack, entry].findLast((e) => e.range);
        const name = value(at.name);
        const files = filesOf.get(entry.unit) ?? [];
        if (entry.tag === tags.subprogram) {
            if (entry.range && name && files[value(at.declFile)] === wanted) {
                entry.variables = [];
                functions.push([...entry.range, name, entry.variables]);
            }
        } else if ((entry.tag === tags.parameter || entry.tag === tags.variable) && name) {
            const owner = stack.findLast((e) => e.tag === tags.subprogram);
            const offset = fbreg(value(at.location));
            const type = entry.attrs.has(at.type) ? typeName(entry.unit, value(at.type)) : null;
            if (owner?.variables && offset !== null && type)
                owner.variables.push([name, type, offset, ...scope.range, value(at.declLine), entry.tag === tags.parameter]);
        }
        stack.push(entry);
    }
    functions.sort((a, b) => a[0] - b[0]);
    return { rows, functions };
}

// The offset of a location that is the frame's base and an offset alone.
function fbreg(location) {
    if (!(location instanceof Uint8Array) || location[0] !== 0x91) return null;
    const r = new Reader(location, 1);
    const offset = r.sleb();
    return r.at === location.length ? offset : null;
}

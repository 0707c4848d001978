// The little of WASI (preview 1) that the page's module imports: its
// arguments, standard output and error as files that only grow, and exit.
// Standard input is empty, as nothing is typed.
const SUCCESS = 0;
const BADF = 8;
const SPIPE = 70;
const REGULAR_FILE = 4; // not a terminal: stdio buffers fully from its first write on

class Exit extends Error {
    constructor(code) {
        super(`exit ${code}`);
        this.code = code;
    }
}

// A file written only at its end; `data` is what it holds.
class Output {
    #bytes = new Uint8Array(1024);
    #length = 0;

    get data() {
        return this.#bytes.slice(0, this.#length);
    }

    get length() {
        return this.#length;
    }

    append(bytes) {
        if (this.#length + bytes.length > this.#bytes.length) {
            const grown = new Uint8Array(Math.max(2 * this.#bytes.length, this.#length + bytes.length));
            grown.set(this.#bytes);
            this.#bytes = grown;
        }
        this.#bytes.set(bytes, this.#length);
        this.#length += bytes.length;
    }
}

// A WASI for one run with `args`: `imports` for the module's
// wasi_snapshot_preview1, `start(instance)` to run it and return its exit
// status, and `out` and `err`.
export function makeWasi(args) {
    const out = new Output();
    const err = new Output();
    const files = new Map([[1, out], [2, err]]);
    const encoded = args.map((arg) => new TextEncoder().encode(`${arg}\0`));
    let memory = null;
    const view = () => new DataView(memory.buffer);

    const imports = {
        args_sizes_get(count, size) {
            view().setUint32(count, encoded.length, true);
            view().setUint32(size, encoded.reduce((sum, arg) => sum + arg.length, 0), true);
            return SUCCESS;
        },
        args_get(argv, buffer) {
            for (const arg of encoded) {
                view().setUint32(argv, buffer, true);
                new Uint8Array(memory.buffer).set(arg, buffer);
                argv += 4;
                buffer += arg.length;
            }
            return SUCCESS;
        },
        fd_write(fd, iovs, count, written) {
            const file = files.get(fd);
            if (!file) return BADF;
            let total = 0;
            for (let i = 0; i < count; i++) {
                const base = view().getUint32(iovs + 8 * i, true);
                const length = view().getUint32(iovs + 8 * i + 4, true);
                file.append(new Uint8Array(memory.buffer, base, length));
                total += length;
            }
            view().setUint32(written, total, true);
            return SUCCESS;
        },
        // Only where the file already stands: its end (ftell asks this).
        fd_seek(fd, offset, whence, position) {
            const file = files.get(fd);
            if (!file) return fd === 0 ? SPIPE : BADF;
            const at = whence === 0 ? offset : BigInt(file.length) + offset; // SET; CUR and END are the end
            if (at !== BigInt(file.length)) return SPIPE;
            view().setBigUint64(position, at, true);
            return SUCCESS;
        },
        fd_fdstat_get(fd, stat) {
            if (fd < 0 || fd > 2) return BADF;
            new Uint8Array(memory.buffer, stat, 24).fill(0);
            view().setUint8(stat, REGULAR_FILE);
            view().setBigUint64(stat + 8, 0xffffffffffffffffn, true); // every right
            view().setBigUint64(stat + 16, 0xffffffffffffffffn, true);
            return SUCCESS;
        },
        fd_close(fd) {
            return fd >= 0 && fd <= 2 ? SUCCESS : BADF;
        },
        proc_exit(code) {
            throw new Exit(code);
        },
    };
    const start = (instance) => {
        memory = instance.exports.memory;
        try {
            instance.exports._start();
            return 0;
        } catch (error) {
            if (error instanceof Exit) return error.code;
            throw error;
        }
    };
    return { imports, start, out, err };
}

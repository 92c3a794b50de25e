// Talks to the workbench server. Every change carries the session's token in
// the X-Rv-Token header (the cookie alone is not enough for a change); every
// failure becomes an ApiError with the server's message and status, so that
// the caller can show it.

const tokenMeta = document.querySelector('meta[name="rv-token"]');
const token = tokenMeta ? tokenMeta.content : '';

export class ApiError extends Error {
  constructor(status, message, code) {
    super(message);
    this.status = status;
    this.code = code;
  }
  // A change lost to another writer, or a file another program holds.
  get isConflict() {
    return this.status === 409;
  }
}

async function request(method, path, body, contentType) {
  const headers = {};
  if (method !== 'GET') headers['X-Rv-Token'] = token;
  if (contentType) headers['Content-Type'] = contentType;
  let response;
  try {
    response = await fetch(path, {method, headers, body, credentials: 'same-origin'});
  } catch (failure) {
    throw new ApiError(0, `the workbench server does not answer (${failure.message})`, 0);
  }
  const text = await response.text();
  let data = null;
  try {
    data = text ? JSON.parse(text) : null;
  } catch {
    data = null;
  }
  if (!response.ok) {
    const message = data && data.error ? data.error : text || response.statusText;
    throw new ApiError(response.status, message, data && data.code ? data.code : 0);
  }
  return data;
}

export function get(path) {
  return request('GET', path);
}

export function send(method, path, value) {
  return request(method, path, JSON.stringify(value), 'application/json');
}

export function remove(path) {
  return request('DELETE', path);
}

// Uploads a file's bytes as they are.
export function upload(path, file) {
  return request('POST', path, file, 'application/octet-stream');
}

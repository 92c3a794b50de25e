// The message area: failures stay visible until the person closes them;
// confirmations of what was done go by themselves after a while. A change the
// server lost to another writer (409) is said in words of its own, never
// dropped.

const area = () => document.getElementById('notices');

export function notify(kind, message) {
  const notice = document.createElement('div');
  notice.className = `notice notice-${kind}`;
  notice.setAttribute('role', kind === 'info' ? 'status' : 'alert');
  const text = document.createElement('p');
  text.textContent = message;
  const close = document.createElement('button');
  close.type = 'button';
  close.className = 'notice-close';
  close.textContent = 'Close';
  close.setAttribute('aria-label', `Close the message: ${message}`);
  close.addEventListener('click', () => notice.remove());
  notice.append(text, close);
  area().append(notice);
  return notice;
}

const confirmationSeconds = 10;

export function info(message) {
  const notice = notify('info', message);
  setTimeout(() => notice.remove(), confirmationSeconds * 1000);
  return notice;
}

// What went wrong while doing `what` ("saving the translation of …").
export function failure(what, error) {
  if (error && error.status === 409) {
    return notify(
      'conflict',
      `Not saved (${what}): another program changed the project or holds its file ` +
        `(${error.message}). The page now shows the project as it is; make the change again.`);
  }
  const message = error && error.message ? error.message : String(error);
  return notify('error', `Failed ${what}: ${message}`);
}

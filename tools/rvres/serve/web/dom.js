// Small helpers that build page elements without markup strings, so that
// names and texts from the project are never parsed as HTML.

// el('td', {class: 'x', dataset: {lang: 7}, onclick: fn}, 'text', child, ...)
export function el(tag, attributes = {}, ...children) {
  const element = document.createElement(tag);
  for (const [key, value] of Object.entries(attributes)) {
    if (value === undefined || value === null || value === false) continue;
    if (key === 'class') element.className = value;
    else if (key === 'dataset') Object.assign(element.dataset, value);
    else if (key.startsWith('on')) element.addEventListener(key.slice(2), value);
    else if (value === true) element.setAttribute(key, '');
    else element.setAttribute(key, String(value));
  }
  append(element, children);
  return element;
}

export function append(parent, children) {
  for (const child of children.flat(Infinity)) {
    if (child === undefined || child === null || child === false) continue;
    parent.append(child instanceof Node ? child : document.createTextNode(String(child)));
  }
  return parent;
}

// Replaces what a container shows.
export function show(container, ...children) {
  container.replaceChildren();
  return append(container, children);
}

// A query string from an object, leaving out empty values.
export function query(parameters) {
  const search = new URLSearchParams();
  for (const [key, value] of Object.entries(parameters)) {
    if (value === undefined || value === null || value === '') continue;
    search.set(key, String(value));
  }
  const text = search.toString();
  return text ? `?${text}` : '';
}

// The file extension in capitals, for labels ("BMP").
export function extension(fileName) {
  const dot = (fileName || '').lastIndexOf('.');
  return dot < 0 ? 'unknown' : fileName.slice(dot + 1).toUpperCase();
}

// The address of a page of the workbench with its parameters ("#texts?q=Pump").
export function pageLink(name, parameters = {}) {
  const text = query(parameters);
  return `#${name}${text}`;
}

// Shows another page, or the same page with other parameters.
export function go(name, parameters = {}) {
  location.hash = pageLink(name, parameters);
}

// A language's display name with its id ("Deutsch (2)").
export function languageLabel(language) {
  return `${language.name} (${language.id})`;
}

// Renders anew and gives the focus back to the element of the same data-key,
// so that a refresh does not throw a keyboard user back to the page's start.
export function keepingFocus(container, render) {
  const focused = document.activeElement;
  const key = focused && container.contains(focused) ? focused.dataset.key : undefined;
  render();
  if (key === undefined) return;
  const again = [...container.querySelectorAll('[data-key]')].find((e) => e.dataset.key === key);
  if (again) again.focus();
}

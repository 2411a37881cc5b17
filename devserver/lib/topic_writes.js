// Writing a topic. The client sends the fields it knows; the server keeps more (its own identifier,
// the speaker identifier, the event), so the sent fields replace the stored ones and the others
// stay. The sessions hold copies of their topics, which follow.

// The stored topic after the write, or null when there is no topic `id`.
export function writeTopic(resources, id, body) {
  const matches = (topic) => topic._id === id || topic.id === id;
  const index = resources.topics.findIndex(matches);
  if (index < 0)
    return null;
  const merge = (stored) => ({ ...stored, ...body, _id: stored._id });
  resources.topics[index] = merge(resources.topics[index]);
  for (const session of resources.sessions) {
    const topics = session.populateTopics ?? [];
    for (let i = 0; i < topics.length; i++)
      if (matches(topics[i]))
        topics[i] = merge(topics[i]);
  }
  return resources.topics[index];
}
